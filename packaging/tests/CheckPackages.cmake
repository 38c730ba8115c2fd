# Runs cpack on the build folder, then checks the two packages with dpkg-deb.
# Arguments: CPACK, DPKG_DEB (empty when missing), SYSTEMD_ANALYZE (may be empty), BUILD_DIR,
# WORK_DIR, VERSION.
cmake_minimum_required(VERSION 3.25)

if(NOT DPKG_DEB)
  message("SKIPPED: dpkg-deb is not installed, so the Debian packages cannot be checked "
          "(apt-get install dpkg-dev).")
  return()
endif()

set(failures "")
# check(<text> <condition...>): records <text> when the condition does not hold.
macro(check text)
  if(NOT (${ARGN}))
    list(APPEND failures "${text}")
  endif()
endmacro()

function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${text}\n${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(ignored ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
# The staging copies cpack leaves behind are as large as the programs.
file(REMOVE_RECURSE ${WORK_DIR}/_CPack_Packages)

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)

# name -> files it must hold, control members, words its Depends must name
set(server_files
  ./usr/bin/LmServer ./usr/bin/lmsql ./usr/bin/lmreport ./usr/bin/lmmkroot
  ./lib/systemd/system/lanmu-server.service
  ./usr/share/doc/lanmu-server/copyright ./usr/share/doc/lanmu-server/changelog.gz)
set(server_control postinst prerm postrm config templates md5sums)
set(server_depends libqt6core6 libqt6network6 libsqlite3-0 "libicu[0-9]+" adduser debconf init-system-helpers)
set(server_absent ./usr/bin/LmClient ./usr/share/lanmu/help/index.html)

set(client_files
  ./usr/bin/LmClient ./usr/bin/lmcal
  ./usr/share/lanmu/help/index.html ./usr/share/lanmu/demo.txt
  ./usr/share/applications/lanmu-client.desktop
  ./usr/share/icons/hicolor/scalable/apps/lanmu-client.svg
  ./usr/share/doc/lanmu-client/copyright ./usr/share/doc/lanmu-client/changelog.gz)
set(client_control md5sums)
set(client_depends libqt6core6 libqt6widgets6 libqt6printsupport6 "libicu[0-9]+" "libxlsxwriter[0-9]+"
                   qt6-qpa-plugins qt6-translations-l10n fonts-wqy-zenhei)
set(client_absent ./usr/bin/LmServer ./lib/systemd/system/lanmu-server.service)

foreach(component server client)
  set(deb ${WORK_DIR}/lanmu-${component}_${VERSION}_${arch}.deb)
  if(NOT EXISTS ${deb})
    list(APPEND failures "cpack made no ${deb}")
    continue()
  endif()
  run(package ${DPKG_DEB} --field ${deb} Package)
  string(STRIP "${package}" package)
  check("${deb}: Package is '${package}'" package STREQUAL "lanmu-${component}")
  run(depends ${DPKG_DEB} --field ${deb} Depends)
  string(STRIP "${depends}" depends)
  foreach(word IN LISTS ${component}_depends)
    check("lanmu-${component} does not depend on ${word}: ${depends}" depends MATCHES "(^|[ ,|])${word}([ ,(]|$)")
  endforeach()
  run(info ${DPKG_DEB} --info ${deb})
  foreach(member IN LISTS ${component}_control)
    check("lanmu-${component} has no control member ${member}" info MATCHES " ${member}[ \n]")
  endforeach()

  run(contents ${DPKG_DEB} --contents ${deb})
  string(REPLACE "\n" ";" lines "${contents}")
  set(paths "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    # -rwxr-xr-x root/root  123 2026-12-13 00:00 ./usr/bin/LmServer
    string(REGEX MATCH "^([^ ]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ (\\./[^ ]*)" parsed "${line}")
    set(mode ${CMAKE_MATCH_1})
    set(owner ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    string(REGEX REPLACE "/$" "" path "${path}")
    list(APPEND paths ${path})
    check("lanmu-${component}: ${path} belongs to ${owner}" owner STREQUAL "root/root")
    if(path MATCHES "^\\./usr/bin/.")
      check("lanmu-${component}: ${path} has mode ${mode}" mode STREQUAL "-rwxr-xr-x")
    elseif(mode MATCHES "^-")
      check("lanmu-${component}: ${path} has mode ${mode}" mode STREQUAL "-rw-r--r--")
    endif()
  endforeach()
  foreach(path IN LISTS ${component}_files)
    check("lanmu-${component} lacks ${path}" "${path}" IN_LIST paths)
  endforeach()
  foreach(path IN LISTS ${component}_absent)
    check("lanmu-${component} holds ${path}, which belongs to the other package" NOT "${path}" IN_LIST paths)
  endforeach()

  file(REMOVE_RECURSE ${WORK_DIR}/${component})
  run(ignored ${DPKG_DEB} --extract ${deb} ${WORK_DIR}/${component})
endforeach()

# The programs lost their debugging symbols on the way into the packages.
foreach(program server/usr/bin/LmServer client/usr/bin/LmClient)
  if(EXISTS ${WORK_DIR}/${program})
    execute_process(COMMAND readelf --sections ${WORK_DIR}/${program} OUTPUT_VARIABLE sections)
    check("${program} still has debugging symbols" NOT sections MATCHES "\\.debug_info")
  endif()
endforeach()

set(desktop ${WORK_DIR}/client/usr/share/applications/lanmu-client.desktop)
if(EXISTS ${desktop})
  file(READ ${desktop} entry)
  set(entry "\n${entry}")
  check("the menu entry's name is not Chinese" entry MATCHES "\nName=岚木")
  check("the menu entry is not under Office" entry MATCHES "\nCategories=Office;")
  check("the menu entry does not use the packaged icon" entry MATCHES "\nIcon=lanmu-client\n")
  check("the menu entry does not start LmClient" entry MATCHES "\nExec=LmClient\n")
endif()

set(unit ${WORK_DIR}/server/lib/systemd/system/lanmu-server.service)
if(EXISTS ${unit})
  file(READ ${unit} service)
  set(service "\n${service}")
  check("the unit does not run LmServer --headless on /var/lib/lanmu" service MATCHES "\nExecStart=/usr/bin/LmServer --headless --root /var/lib/lanmu\n")
  check("the unit does not run as the lanmu user" service MATCHES "\nUser=lanmu\n")
  check("the unit does not restart the server after a crash" service MATCHES "\nRestart=on-failure\n")
  if(SYSTEMD_ANALYZE)
    # A copy that starts the unpacked program, so that systemd-analyze also finds it runnable;
    # a line it does not know is only a warning, so any message counts as a refusal.
    string(REPLACE "/usr/bin/LmServer" "${WORK_DIR}/server/usr/bin/LmServer" copy "${service}")
    file(WRITE ${WORK_DIR}/verify/lanmu-server.service "${copy}")
    execute_process(COMMAND ${SYSTEMD_ANALYZE} verify --man=no ${WORK_DIR}/verify/lanmu-server.service
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(LENGTH "${out}${err}" said)
    check("systemd-analyze verify refuses the unit:\n${out}${err}" status EQUAL 0 AND said EQUAL 0)
  else()
    message("systemd-analyze is not installed: the unit's syntax was not verified.")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The packages are not right:\n  ${text}")
endif()
message("lanmu-server and lanmu-client: contents and metadata as expected")
