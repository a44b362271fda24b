# The listing of a well-formed index, in awk: the benchmark's awk peer.
#
# For index lines that are well-formed records of at most 254 characters
# this writes the same bytes as varlok: the title block, a heading block
# whenever the directory changes, one row per selected line. Splitting on
# the double quote puts the texts in $2, $4, $6 and $8 and the four numbers,
# comma-separated, in $7:
#
#   "PD1:","GAMES/","MAZE.EXE",2,51200,8,890110,"Maze game"
#   $2=PD1:  $4=GAMES/  $6=MAZE.EXE  $7=,2,51200,8,890110,  $8=Maze game
#
# Usage: LC_ALL=C awk [-v pat=REGEX] [-v fold=1] -f listing.awk < index
# pat is an awk regular expression (write it without backslashes: -v
# expands them); fold=1 matches it against the line in small letters.
# Malformed lines are out of scope. Checked against varlok by bench/run.sh.
BEGIN {
  FS = "\""
  printf "ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING\n\nNOTE: Type B is Binary; Type A is ASCII\n"
}
{
  if (pat != "") {
    if (fold) { if (tolower($0) !~ pat) next }
    else if ($0 !~ pat) next
  }
  split($7, number, ",")
  if (!open || $2 != prefix || $4 != name) {
    printf "\nDirectory %s%s\n Filename   Type Length   Date    Description\n", $2, $4
    print "=============================================="
    prefix = $2
    name = $4
    open = 1
  }
  printf "%-12.12s  %s %7d  %6d  %s\n", $6, (number[4] == 7 ? "A" : "B"), number[3], number[5], $8
}
