# The platform's readers of outside bytes, as libraries of their own: the game links them through
# the platform, and the fuzzers (tests/fuzz, a build of their own) and the benchmarks link the same
# targets. PLATFORM_DIR names this folder; JPEG::JPEG, STB_INCLUDE_DIR, PkgConfig::LCMS2 and
# PkgConfig::SDL2 are found by the includer.

# Pictures: the JPEG decoder, EXIF orientation and the rescale.
add_library(tilvara_picture STATIC
  ${PLATFORM_DIR}/picture/colour_profile.cpp
  ${PLATFORM_DIR}/picture/exif_orientation.cpp
  ${PLATFORM_DIR}/picture/image_rescale.cpp
  ${PLATFORM_DIR}/picture/jpeg_decode.cpp
  ${PLATFORM_DIR}/picture/jpeg_header.cpp
  ${PLATFORM_DIR}/picture/jpeg_shrinking_decode.cpp)
target_include_directories(tilvara_picture PUBLIC ${PLATFORM_DIR}/..)
target_include_directories(tilvara_picture SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(tilvara_picture PUBLIC JPEG::JPEG PkgConfig::LCMS2 Threads::Threads)
# The rescale's row sums are plain loops that the vectoriser turns into wide adds at -O3.
set_source_files_properties(${PLATFORM_DIR}/picture/image_rescale.cpp PROPERTIES COMPILE_OPTIONS -O3)

# Sounds: the WAVE reader, which the test platform uses too, and the conversion to the device's
# format.
add_library(tilvara_wave_file STATIC ${PLATFORM_DIR}/sound/wave_file.cpp)
target_include_directories(tilvara_wave_file PUBLIC ${PLATFORM_DIR}/..)
add_library(tilvara_sound_convert STATIC ${PLATFORM_DIR}/sound/sound_convert.cpp)
target_link_libraries(tilvara_sound_convert PUBLIC tilvara_wave_file PkgConfig::SDL2)
