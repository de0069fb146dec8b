# What "cmake --install" puts under its prefix, for another project's find_package(ZeLibrary CONFIG):
#   lib/                        the framework's static libraries
#   include/ZeLibrary/          their headers, by their path from the framework's root
#   lib/cmake/ZeLibrary/        the package configuration and the exported targets ZeLibrary::ze_...
#   share/ZeLibrary/            the resource file "zevellumareditor.zerf" and "Data/GUI.zerf", which
#                               ze_add_program_resources copies beside a program
include(CMakePackageConfigHelpers)

# The folders whose headers a program on the framework includes: one library each (plug-in, modulation
# and hosting with their editors in sub-folders).
set(ze_header_folders platform core kernels io dsp networks graphics drawing bindings gui style controls
    templates audio presets graphs dialogs plugin modulation hosting customgui synthesis tools editor)
foreach(folder IN LISTS ze_header_folders)
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/ZeLibrary"
            FILES_MATCHING PATTERN "*.h" PATTERN "*.inl" PATTERN "*.inc")
endforeach()

set(ze_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/ZeLibrary")
install(EXPORT ZeLibraryTargets NAMESPACE ZeLibrary:: DESTINATION "${ze_package_dir}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/ZeLibraryConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/package/ZeLibraryConfig.cmake"
                              INSTALL_DESTINATION "${ze_package_dir}" PATH_VARS CMAKE_INSTALL_DATADIR)
# No release numbers yet: any request of a version is met by this one.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/ZeLibraryConfigVersion.cmake" VERSION 1.0
                                 COMPATIBILITY AnyNewerVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/ZeLibraryConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/ZeLibraryConfigVersion.cmake" DESTINATION "${ze_package_dir}")
