# cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DDATADIR=share -P check_install.cmake
set(id app.zuvelo.Zuvelo)
set(icon_sizes 16 22 24 32 48 64 128 256)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

# Exactly the program and its desktop files: no development stack, tests or benchmarks.
set(expected ${BINDIR}/zuvelo ${DATADIR}/applications/${id}.desktop ${DATADIR}/metainfo/${id}.metainfo.xml)
foreach(size IN LISTS icon_sizes)
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# Each icon is the size its folder claims (the PNG header's width and height).
foreach(size IN LISTS icon_sizes)
  set(icon ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${id}.png)
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  string(SUBSTRING "${dimensions}" 0 8 width)
  string(SUBSTRING "${dimensions}" 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (${width}x${height})")
  endif()
endforeach()

file(READ ${PREFIX}/${DATADIR}/metainfo/${id}.metainfo.xml metainfo)
if(metainfo MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "metainfo keeps an unset placeholder: ${CMAKE_MATCH_0}")
endif()

# The desktop tools' own checks, where they are installed (scripts/setup installs them).
find_program(desktop_file_validate desktop-file-validate)
if(desktop_file_validate)
  execute_process(COMMAND ${desktop_file_validate} ${PREFIX}/${DATADIR}/applications/${id}.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: desktop entry not validated")
endif()
find_program(appstreamcli appstreamcli)
if(appstreamcli)
  # The whole tree, so the launchable and the icon are checked against the installed files.
  execute_process(COMMAND ${appstreamcli} validate-tree --no-net ${PREFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree:\n${out}")
  endif()
else()
  message(STATUS "appstreamcli not found: metainfo not validated")
endif()
