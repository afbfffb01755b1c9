# VELBRIN_PHOTO_DIR: real photographs for the tests that render them (see
# scripts/test-photos.sh), fetched once into the build tree at configure time.
set(VELBRIN_PHOTO_DIR ${PROJECT_BINARY_DIR}/photos)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-photos.sh ${VELBRIN_PHOTO_DIR}
                RESULT_VARIABLE velbrin_photos_result)
if(NOT velbrin_photos_result EQUAL 0)
  message(FATAL_ERROR "Could not fetch the test photographs into ${VELBRIN_PHOTO_DIR}")
endif()
