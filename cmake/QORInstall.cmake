# The install rules of the libraries, in two components as Debian splits a
# library: "runtime" (the shared libraries, the DLLs) and "development"
# (headers, the unversioned link, import libraries, the CMake package and the
# pkg-config file). The tool's component, "tool", is tools/CMakeLists.txt's.
# Included by the top-level CMakeLists.txt when QOR_INSTALL is on.

install(TARGETS QORMoxShaders QORHost EXPORT QORMoxShadersTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QORMoxShaders)
foreach(dir library shaders host notifications configuration)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QORMoxShaders/${dir} COMPONENT development
    FILES_MATCHING PATTERN "*.h" PATTERN "*Impl.h" EXCLUDE PATTERN "*Internal.h" EXCLUDE
    PATTERN "testing" EXCLUDE)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/QORMoxShaders.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QORMoxShaders COMPONENT development)

set(qor_cmake_destination ${CMAKE_INSTALL_LIBDIR}/cmake/QORMoxShaders)
install(EXPORT QORMoxShadersTargets NAMESPACE QORMoxShaders::
  DESTINATION ${qor_cmake_destination} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QORMoxShadersConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QORMoxShadersConfig.cmake INSTALL_DESTINATION ${qor_cmake_destination})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QORMoxShadersConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QORMoxShadersConfig.cmake
  ${PROJECT_BINARY_DIR}/QORMoxShadersConfigVersion.cmake
  DESTINATION ${qor_cmake_destination} COMPONENT development)

# The pkg-config file. Installed under /usr, where a distribution package
# puts it and nothing moves it, its prefix is written as is, so pkg-config
# prints /usr/include/QORMoxShaders and drops the -L of the system's library
# folder. Any other prefix gets the relocatable form: the path from the file's
# own folder back up to the prefix. The choice is made at install time, when
# the final prefix is known (cpack's .deb installs to /usr under DESTDIR).
file(RELATIVE_PATH qor_pc_up ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
  ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" qor_pc_up "${qor_pc_up}")
set(QOR_PC_PREFIX "\${pcfiledir}/${qor_pc_up}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/QORMoxShaders.pc.in
  ${PROJECT_BINARY_DIR}/pkgconfig/relocatable/QORMoxShaders.pc @ONLY)
set(QOR_PC_PREFIX /usr)
configure_file(${PROJECT_SOURCE_DIR}/cmake/QORMoxShaders.pc.in
  ${PROJECT_BINARY_DIR}/pkgconfig/usr/QORMoxShaders.pc @ONLY)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(qor_pc_variant usr)
  else()
    set(qor_pc_variant relocatable)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
    TYPE FILE FILES \"${PROJECT_BINARY_DIR}/pkgconfig/\${qor_pc_variant}/QORMoxShaders.pc\")"
  COMPONENT development)
