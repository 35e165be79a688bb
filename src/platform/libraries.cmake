# The platform as libraries: one per facility folder, and the headers above them. Included by the
# game's build and by the fuzzers' (tests/fuzz, a build of their own), which sets
# TILVARA_FACILITIES to the few facilities it builds. PLATFORM_DIR names this folder; the includer
# finds the outside libraries each facility names below.
#
# The layers, as the code has them: a facility may use only facilities of a lower rank, and links
# exactly those it uses (USES below).
#   3  gtk      uses sdl, x11, core
#   2  sdl      uses picture, x11, core
#   1  picture  uses core;  sound uses core
#   0  core, x11 use nothing of ours
# Every facility may include the interface headers at the top of this folder; the game may include
# nothing else of the platform. The build checks both through the include path: a library's include
# folders are links in the build tree (under layers/) that show only its own headers, under their
# usual "platform/..." names, and a library sees the folders of what it links and no others. So an
# include that runs up a layer, across to a facility of the same rank, or from the game into a
# facility, finds no file and fails to build; and a facility that names one of its own rank or
# above in USES stops the configure.
set(TILVARA_RANK_gtk 3)
set(TILVARA_RANK_sdl 2)
set(TILVARA_RANK_picture 1)
set(TILVARA_RANK_sound 1)
set(TILVARA_RANK_core 0)
set(TILVARA_RANK_x11 0)

set(TILVARA_LAYERS ${CMAKE_BINARY_DIR}/layers)
# Made anew at each configure, so that a header removed from the sources leaves no link behind.
file(REMOVE_RECURSE ${TILVARA_LAYERS})

# Makes layers/<folder>/<path> a symbolic link to <source>, the way a library's include folder shows
# <source> as <path>.
function(tilvara_layer_link folder path source)
  get_filename_component(parent ${TILVARA_LAYERS}/${folder}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source} ${TILVARA_LAYERS}/${folder}/${path} SYMBOLIC)
endfunction()

# The interface: the headers directly in this folder, all the game may ask of the platform.
file(GLOB PLATFORM_INTERFACE_HEADERS CONFIGURE_DEPENDS ${PLATFORM_DIR}/*.h)
foreach(header ${PLATFORM_INTERFACE_HEADERS})
  get_filename_component(name ${header} NAME)
  tilvara_layer_link(interface platform/${name} ${header})
endforeach()
add_library(tilvara_platform_interface INTERFACE)
target_include_directories(tilvara_platform_interface INTERFACE ${TILVARA_LAYERS}/interface)

# What tests and tools may ask beyond that (testing/): the facilities implement it, the test
# platform too; the game never sees it.
tilvara_layer_link(testing platform/testing ${PLATFORM_DIR}/testing)
add_library(tilvara_platform_testing INTERFACE)
target_include_directories(tilvara_platform_testing INTERFACE ${TILVARA_LAYERS}/testing)
target_link_libraries(tilvara_platform_testing INTERFACE tilvara_platform_interface)

# tilvara_facility(<folder> [USES <facility>...] [LIBRARIES <library>...])
# Makes tilvara_<folder> of every source in the folder, linking the facilities it USES (each of a
# lower rank, made before it) and the outside LIBRARIES its files include.
set(TILVARA_FACILITY_TARGETS)
function(tilvara_facility folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LIBRARIES")
  set(used_targets)
  foreach(used ${arg_USES})
    if(NOT TILVARA_RANK_${used} LESS TILVARA_RANK_${folder})
      message(FATAL_ERROR "platform/${folder} (rank ${TILVARA_RANK_${folder}}) may not use ${used} "
        "(rank ${TILVARA_RANK_${used}}): a facility uses only those below it")
    endif()
    if(NOT TARGET tilvara_${used})
      message(FATAL_ERROR "platform/${folder} uses ${used}, which this build does not make before it")
    endif()
    list(APPEND used_targets tilvara_${used})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${PLATFORM_DIR}/${folder}/*.cpp)
  add_library(tilvara_${folder} STATIC ${sources})
  tilvara_layer_link(${folder} platform/${folder} ${PLATFORM_DIR}/${folder})
  target_include_directories(tilvara_${folder} PUBLIC ${TILVARA_LAYERS}/${folder})
  target_link_libraries(tilvara_${folder}
    PUBLIC tilvara_platform_interface ${used_targets} ${arg_LIBRARIES}
    PRIVATE tilvara_platform_testing)
  set(TILVARA_FACILITY_TARGETS ${TILVARA_FACILITY_TARGETS} tilvara_${folder} PARENT_SCOPE)
endfunction()

if(NOT DEFINED TILVARA_FACILITIES)
  set(TILVARA_FACILITIES core x11 picture sound sdl gtk)
endif()

# No library: the event queue's rules, the clock, whole-file reads, memory headroom, large buffers.
if(core IN_LIST TILVARA_FACILITIES)
  tilvara_facility(core LIBRARIES Threads::Threads)
endif()

# Xlib: what the program tells and asks the window manager, the pointer watch, the screen watch
# (RandR's monitors), the game window's frame counter (the SYNC extension), the GL rasteriser probe
# (which loads libGL itself).
if(x11 IN_LIST TILVARA_FACILITIES)
  tilvara_facility(x11 LIBRARIES PkgConfig::X11 PkgConfig::XI PkgConfig::XRANDR PkgConfig::XEXT ${CMAKE_DL_LIBS})
endif()

# libjpeg-turbo and Little CMS: the JPEG decoder, colour profiles, EXIF orientation, the rescale,
# the image handles.
if(picture IN_LIST TILVARA_FACILITIES)
  tilvara_facility(picture USES core LIBRARIES JPEG::JPEG PkgConfig::LCMS2 Threads::Threads)
  target_include_directories(tilvara_picture SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  # The rescale's row sums are plain loops that the vectoriser turns into wide adds at -O3.
  set_source_files_properties(${PLATFORM_DIR}/picture/image_rescale.cpp PROPERTIES COMPILE_OPTIONS -O3)
endif()

# SDL_mixer: the WAVE reader, the conversion to the device's format, the mixer.
if(sound IN_LIST TILVARA_FACILITIES)
  tilvara_facility(sound USES core LIBRARIES PkgConfig::SDL2 PkgConfig::SDL2MIXER)
endif()

# SDL2: the game window, the screen, sprites, drawing, keyboard and pointer.
if(sdl IN_LIST TILVARA_FACILITIES)
  tilvara_facility(sdl USES picture x11 core LIBRARIES PkgConfig::SDL2)
  # The composed frames' pixel rows are plain loops that the vectoriser turns into wide copies at -O3.
  set_source_files_properties(${PLATFORM_DIR}/sdl/compositor.cpp PROPERTIES COMPILE_OPTIONS -O3)
endif()

# GTK 3: start-up, the dialog windows, controls, the file dialog, the event wait.
if(gtk IN_LIST TILVARA_FACILITIES)
  tilvara_facility(gtk USES sdl x11 core LIBRARIES PkgConfig::GTK3)
endif()

# The whole real platform, for the program and the tests and benchmarks that run on it.
add_library(tilvara_platform INTERFACE)
target_link_libraries(tilvara_platform INTERFACE ${TILVARA_FACILITY_TARGETS} tilvara_platform_testing)
