# The release's date, read from its line in NEWS.md ("## 1.1.0 (2026-12-24)"),
# so that a version and its date are each written in one place. The manual
# page carries the date; a package packed from sources without their git
# history dates its files at that day's midnight, UTC (package_time.cmake.in).
#
#   varlok_release_date(NEWS VERSION DATE_VAR EPOCH_VAR)
#   ->  DATE_VAR "2026-12-24", EPOCH_VAR 1798070400 (seconds since 1970, UTC)
function(varlok_release_date news version out_date out_epoch)
  file(STRINGS ${news} headings REGEX "^## ")
  string(REPLACE "." "\\." version_pattern "${version}")
  foreach(line IN LISTS headings)
    if(line MATCHES "^## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(year ${CMAKE_MATCH_1})
      set(month ${CMAKE_MATCH_2})
      set(day ${CMAKE_MATCH_3})
      # Days since 1970-01-01 in the proleptic Gregorian calendar, counted
      # in 400-year eras of years that begin on 1 March.
      if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month_from_march "${month} + 9")
      else()
        math(EXPR month_from_march "${month} - 3")
      endif()
      math(EXPR era "${year} / 400")
      math(EXPR year_of_era "${year} - ${era} * 400")
      math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
      math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
      math(EXPR epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
      set(${out_date} "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}" PARENT_SCOPE)
      set(${out_epoch} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "NEWS.md has no line \"## ${version} (YYYY-MM-DD)\" for the project's version")
endfunction()
