# Installs a build into a fresh scratch prefix, for the package tests.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<prefix> -DMOVED=<moved prefix>
#         -P QORInstallScratch.cmake
# Both the prefix and the folder it is later moved to are emptied first.
file(REMOVE_RECURSE ${PREFIX} ${MOVED})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  COMMAND_ERROR_IS_FATAL ANY)
