# Run by cpack once the files to pack are installed in its staging folder
# (CPACK_PRE_BUILD_SCRIPTS). Its directories were made with the mode asked
# for less the umask of whoever packs; in the package each is rwxr-xr-x.
# The files keep the modes that the installation gave them.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
