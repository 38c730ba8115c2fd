# Writes the user manual as HTML: index.md and the pages it links to, in that order (then any
# page those link to), each with links to the table of contents and to the pages before and
# after it; the style sheet and the screenshots beside them. Run by the manual target:
#   cmake -DPANDOC=<pandoc> -DSOURCE=<docs/manual> -DOUTPUT=<folder> -P BuildManual.cmake
# Fails on a page without a "# title" line, and on a linked page or a picture that does not
# exist.

foreach(var PANDOC SOURCE OUTPUT)
  if(NOT ${var})
    message(FATAL_ERROR "BuildManual.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${PANDOC}")
  message(FATAL_ERROR "${PANDOC} is missing: the user manual is converted with pandoc, which scripts/install-deps.sh installs")
endif()

# A page's Markdown text with its square brackets as angle brackets: CMake does not split a
# list inside square brackets.
function(read_markdown file variable)
  file(READ "${file}" text)
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The pages: index.md first, then the pages it links to in their order, then any further page
# those link to, so that every link between the pages leads somewhere.
set(pages "${SOURCE}/index.md")
set(i 0)
list(LENGTH pages count)
while(i LESS count)
  list(GET pages ${i} page)
  get_filename_component(folder "${page}" DIRECTORY)
  read_markdown("${page}" text)
  string(REGEX MATCHALL ">\\([^)#:]+\\.md[)#]" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^>\\((.+\\.md)[)#]$" "\\1" relative "${link}")
    get_filename_component(linked "${folder}/${relative}" ABSOLUTE)
    if(NOT EXISTS "${linked}")
      message(FATAL_ERROR "${page} links to ${relative}, which does not exist")
    endif()
    list(APPEND pages "${linked}")
  endforeach()
  list(REMOVE_DUPLICATES pages)
  list(LENGTH pages count)
  math(EXPR i "${i} + 1")
endwhile()

# Each page's title (its "# " line) and the name of its HTML file.
set(titles)
set(names)
foreach(page IN LISTS pages)
  file(STRINGS "${page}" heading REGEX "^# " LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT heading)
    message(FATAL_ERROR "${page} has no title line (# ...)")
  endif()
  string(REGEX REPLACE "^# +" "" title "${heading}")
  get_filename_component(name "${page}" NAME_WE)
  list(APPEND titles "${title}")
  list(APPEND names "${name}.html")

  # Every picture a page shows must be there.
  read_markdown("${page}" text)
  string(REGEX MATCHALL "!<[^>]*>\\([^)]+\\)" pictures "${text}")
  get_filename_component(folder "${page}" DIRECTORY)
  foreach(picture IN LISTS pictures)
    string(REGEX REPLACE "^!<[^>]*>\\(([^)]+)\\)$" "\\1" file "${picture}")
    if(NOT EXISTS "${folder}/${file}")
      message(FATAL_ERROR "${page} shows ${file}, which does not exist (scripts/manual-screenshots.sh takes the screenshots)")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
file(COPY "${SOURCE}/manual.css" "${SOURCE}/images" DESTINATION "${OUTPUT}")

list(LENGTH pages count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET pages ${i} page)
  list(GET titles ${i} title)
  list(GET names ${i} name)
  set(neighbours)
  if(i GREATER 0)
    math(EXPR p "${i} - 1")
    list(GET names ${p} prev)
    list(GET titles ${p} prevtitle)
    list(APPEND neighbours -V "prev=${prev}" -V "prevtitle=${prevtitle}")
  endif()
  if(i LESS last)
    math(EXPR n "${i} + 1")
    list(GET names ${n} next)
    list(GET titles ${n} nexttitle)
    list(APPEND neighbours -V "next=${next}" -V "nexttitle=${nexttitle}")
  endif()
  # Pages of the manual itself are Chinese; a document it links to from elsewhere is English.
  get_filename_component(folder "${page}" DIRECTORY)
  if(folder STREQUAL SOURCE)
    set(lang zh-CN)
  else()
    set(lang en)
  endif()
  execute_process(
    COMMAND "${PANDOC}" --from markdown+east_asian_line_breaks-smart --to html5 --standalone --wrap=none
            --template "${SOURCE}/page.html5" --lua-filter "${SOURCE}/links.lua"
            -M "pagetitle=${title}" -V "lang=${lang}" ${neighbours}
            -o "${OUTPUT}/${name}" "${page}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors)
    message(FATAL_ERROR "pandoc could not convert ${page}:\n${errors}")
  endif()
endforeach()
