# Writes NEWS.md as a Debian changelog, the form the package's changelog
# takes. NEWS.md holds one "## VERSION (YYYY-MM-DD)" heading for each
# version, newest first, each followed by paragraphs and "- " items:
#
#   ## 1.1.0 (2026-12-24)          varlok (1.1.0) unstable; urgency=medium
#                             ->
#   - A change, over                 * A change, over
#     two lines.                       two lines.
#
#                                   -- MAINTAINER  Thu, 24 Dec 2026 00:00:00 +0000
#
# The newest version must be the project's, so a new version cannot be
# released without its entry.

# The English day and month names of a date, for the changelog's trailer.
function(varlok_rfc2822_date year month day out)
  # Zeller's congruence, with 0 for Saturday.
  set(m ${month})
  set(y ${year})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  math(EXPR day_number "${day}")
  set(${out} "${day_name}, ${day_number} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

function(varlok_debian_changelog news output maintainer)
  file(STRINGS ${news} lines)
  set(text "")
  set(trailer "")
  set(first_version "")
  set(in_item FALSE)
  foreach(line IN LISTS lines)
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## ([0-9.]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
      if(first_version STREQUAL "")
        set(first_version ${CMAKE_MATCH_1})
      endif()
      set(version ${CMAKE_MATCH_1})
      varlok_rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
      string(APPEND text "${trailer}varlok (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${date}\n\n")
      set(in_item FALSE)
    elseif(first_version STREQUAL "")
      # The title above the first version.
    elseif(line STREQUAL "")
      set(in_item FALSE)
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
      set(in_item TRUE)
    elseif(in_item AND line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    else()
      string(APPEND text "  * ${line}\n")
      set(in_item TRUE)
    endif()
  endforeach()
  if(NOT first_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "NEWS.md begins with version '${first_version}', "
                        "the project is ${PROJECT_VERSION}: add its entry")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${output} "${text}${trailer}")
endfunction()
