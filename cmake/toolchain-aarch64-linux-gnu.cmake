# Cross build for Linux on AArch64 with Debian's cross compiler and arm64 multiarch libraries.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake \
#         -DQX_BOOLEAN_ONLY=ON -DQX_BUILD_BENCHMARKS=OFF
# Programs built here run on the host through the user-mode emulator (tests included).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(qx_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${qx_triple}-gcc)
set(CMAKE_CXX_COMPILER ${qx_triple}-g++)
# Libraries live in the multiarch directory (/usr/lib/aarch64-linux-gnu); this keeps find_library
# and find_package out of the host's x86-64 directories.
set(CMAKE_LIBRARY_ARCHITECTURE ${qx_triple})
# GCC notes every std::pair passed by value whose AArch64 calling convention changed in GCC 10.1;
# all code here is built by one compiler, so the note says nothing. The AArch64 compiler also
# reports CGAL's std::pair<Triangle_3, bool> results (Epic_converter) as maybe used uninitialised
# once inlined into the corefinement; the native build, same sources, reports nothing.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi -Wno-maybe-uninitialized")

# The cross sysroot holds the C and C++ runtimes; "/" stays a root so the multiarch libraries and the
# architecture-neutral headers (CGAL, Boost, Eigen in /usr/include) are found too.
set(CMAKE_FIND_ROOT_PATH /usr/${qx_triple} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CGAL is header-only and its package files name no architecture, so the host's copy serves; its
# GMP and MPFR look-ups still go through find_library and land on the arm64 libraries.
if(NOT DEFINED CGAL_DIR)
  file(GLOB qx_cgal_configs /usr/lib/*-linux-gnu/cmake/CGAL/CGALConfig.cmake)
  if(qx_cgal_configs)
    list(GET qx_cgal_configs 0 qx_cgal_config)
    get_filename_component(CGAL_DIR "${qx_cgal_config}" DIRECTORY)
    set(CGAL_DIR "${CGAL_DIR}" CACHE PATH "CGAL package directory (header-only, shared with the host)")
  endif()
endif()

# pkg-config, where used, must report the arm64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${qx_triple}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest (and gtest_discover_tests, which lists the tests before running them) start target
# programs through this. The programs run on the multiarch runtime (libc6:arm64, libstdc++6:arm64
# under /lib/aarch64-linux-gnu, loader /lib/ld-linux-aarch64.so.1), so the emulator's prefix is "/".
# The cross sysroot /usr/aarch64-linux-gnu is only for linking: its loader is an older glibc build
# than the multiarch libc.so.6 it would end up loading, and that pair hangs at the first thread.
find_program(QX_AARCH64_EMULATOR NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QX_AARCH64_EMULATOR};-L;/")
