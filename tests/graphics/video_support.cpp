// Video test helpers.
#include "video_support.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

#include "files/handles.h"
#include "graphics/video.h"

namespace h3test {

// Starts SDL's video once for the whole suite and puts the video layer back to a known state
// around each test; ReadPng turns a PNG file into packed RGB bytes.
void VideoTest::SetUpTestSuite() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
}

void VideoTest::SetUp() {
  h3::vid_Reset();
  h3::Handle::init();
  h3::Handle::forceAlloc(h3::Handle::kImage, 2);
  h3::sdl_video_init();
}

void VideoTest::TearDown() { h3::vid_Reset(); }

Png ReadPng(const std::string& path) {
  Png out;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
  img.format = PNG_FORMAT_RGB;
  out.width = (int)img.width;
  out.height = (int)img.height;
  out.rgb.resize(PNG_IMAGE_SIZE(img));
  // Stride 0 selects libpng's minimum row length, the one PNG_IMAGE_SIZE counted. If decoding
  // fails here, ok stays false although width and height are set.
  out.ok = png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
  return out;
}

}  // namespace h3test
