# Checks an installed prefix: each shared library exports exactly the names
# of its lists, and no test hook header is installed.
#   cmake -DPREFIX=<prefix> -DLIBDIR=<lib folder> -DSOURCE_DIR=<repository>
#         -DNM=<nm> -P check_install.cmake
set(failures "")
foreach(pair "libQORMoxShaders.so.1=library/exports" "libQORHost.so.1=host/exports")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 library)
  list(GET pair 1 lists)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARY=${PREFIX}/${LIBDIR}/${library}
      -DLISTS=${SOURCE_DIR}/${lists} -DNM=${NM} -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message("${output}")
  if(NOT status EQUAL 0)
    string(APPEND failures "  ${library} exports other names than ${lists}/*.txt\n")
  endif()
endforeach()

file(GLOB_RECURSE hook_headers RELATIVE ${PREFIX} ${PREFIX}/*Testing.h)
foreach(header IN LISTS hook_headers)
  string(APPEND failures "  test hook header installed: ${header}\n")
endforeach()

if(failures)
  message(FATAL_ERROR "${PREFIX}:\n${failures}")
endif()
