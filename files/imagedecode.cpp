// The format decoders behind image_Decode. Paletted files keep their indices and palette
// (with alpha where the format has it), so the loaders' transparency rules can pick an entry.
// libpng and libjpeg report errors by longjmp: the functions that call them hold no C++
// object that is created after their setjmp.
#include "files/imagedecode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace h3 {

namespace {

// Turns the bytes of an image file into a DecodedImage whose rows are tightly packed, one index
// byte or three colour bytes to a pixel. image_Decode chooses the decoder from the leading bytes.
// PNG, JPEG and GIF learn the dimensions from their library and check them before the pixel buffer
// is sized, while BMP, PCX and TGA headers must pass a check function before decodeSdl sees the
// data. MemReader is the read cursor for the PNG and GIF callbacks, and its pos never passes size.
struct MemReader {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// The sides are tested first, so the product stays within 2^30. 32768 x 512 is exactly 16777216
// pixels and passes, 32768 x 513 does not. Zero and negative sides pass too, so the GIF, BMP, TGA
// and PCX code rejects those separately.
bool sizeAllowed(long w, long h) {
  return w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

unsigned le16(const unsigned char* p) { return p[0] | p[1] << 8; }
// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more never shifts
// into an int's sign bit. The signed result is what lets checkBmp see a negative height.
int32_t le32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// ---- PNG ----

void pngRead(png_structp png, png_bytep out, png_size_t n) {
  MemReader* r = (MemReader*)png_get_io_ptr(png);
  // Comparing with the bytes left avoids a sum that could overflow. png_error does not return, so
  // the copy runs only when all n bytes are there.
  if (n > r->size - r->pos) png_error(png, "file cut short");
  memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// libpng requires that its error handler never return; this one lands at the setjmp in decodePng
// and drops the message.
void pngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void pngWarning(png_structp, png_const_charp) {}

DecodeResult decodePng(const unsigned char* data, size_t size, DecodedImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) return DecodeResult::unknown;
  png_infop info = png_create_info_struct(png);
  MemReader reader{data, size, 0};
  std::vector<png_bytep> rows;
  // Volatile because it changes between setjmp and longjmp; an ordinary local would have an
  // indeterminate value after the jump.
  volatile DecodeResult result = DecodeResult::unknown;
  // setjmp gives 0 on the direct call and 1 when an error jumps back, so every later failure
  // shares this clean-up. A null info takes the same path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
  }
  // libpng itself raises an error for a side over the limit while reading the header, which ends
  // as unknown. The tooLarge below is for the area: 8192 x 4096 has sides within bounds but
  // 33554432 pixels.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, &reader, pngRead);
  png_read_info(png, info);
  png_uint_32 w, h;
  int depth, type;
  png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
  if (!sizeAllowed(w, h)) {
    result = DecodeResult::tooLarge;
    longjmp(png_jmpbuf(png), 1);
  }
  out.width = (int)w;
  out.height = (int)h;
  out.paletted = type == PNG_COLOR_TYPE_PALETTE;
  if (out.paletted) {
    png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    png_colorp plte = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &plte, &entries);
    png_bytep trans = nullptr;
    int transCount = 0;
    bool alpha = png_get_tRNS(png, info, &trans, &transCount, nullptr) && transCount > 0;
    out.paletteSize = entries > 256 ? 256 : entries;
    out.paletteBytes = alpha ? 4 : 3;
    out.palette.assign((size_t)out.paletteSize * out.paletteBytes, 0);
    for (int i = 0; i < out.paletteSize; i++) {
      unsigned char* e = &out.palette[(size_t)i * out.paletteBytes];
      e[0] = plte[i].red;
      e[1] = plte[i].green;
      e[2] = plte[i].blue;
      // tRNS may be shorter than the palette, and the entries past its end are opaque. With 16
      // colours and one tRNS byte, entry 0 takes that alpha and entries 1 to 15 get 255.
      if (alpha) e[3] = i < transCount ? trans[i] : 255;
    }
  } else {
    // From here every other colour type is brought to 8-bit red, green, blue: 16-bit samples are
    // cut to 8, grey is spread over three channels, and an alpha channel is dropped without
    // blending.
    if (depth == 16) png_set_strip_16(png);
    if (!(type & PNG_COLOR_MASK_COLOR)) {
      png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    png_set_strip_alpha(png);
  }
  png_set_interlace_handling(png);
  // Must follow all the transformation calls: it applies them to info, so the row size read next
  // is that of the converted rows.
  png_read_update_info(png, info);
  size_t rowBytes = (size_t)w * (out.paletted ? 1 : 3);
  // The row pointers below are rowBytes apart, so a longer converted row would run into the next
  // one and past the end of the buffer after the last.
  if (png_get_rowbytes(png, info) != rowBytes) longjmp(png_jmpbuf(png), 1);
  out.pixels.resize(rowBytes * h);
  rows.resize(h);
  // Pointers are taken only after pixels has its final size, since a resize could move the buffer.
  for (png_uint_32 y = 0; y < h; y++) rows[y] = &out.pixels[y * rowBytes];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return DecodeResult::ok;
}

// ---- JPEG ----

struct JpegErrors {
  // Must stay the first member: jpegFail casts libjpeg's pointer to mgr back to the whole
  // JpegErrors to reach jump.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg's standard error_exit ends the process; this one returns control to decodeJpeg, which
// reports a result instead.
void jpegFail(j_common_ptr c) { longjmp(((JpegErrors*)c->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

DecodeResult decodeJpeg(const unsigned char* data, size_t size, DecodedImage& out) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  // jpeg_std_error fills in every handler, so the two replacements have to come after it.
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpegFail;
  errors.mgr.output_message = jpegQuiet;
  volatile DecodeResult result = DecodeResult::unknown;
  jpeg_create_decompress(&cinfo);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return result;
  }
  jpeg_mem_src(&cinfo, data, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
    result = DecodeResult::tooLarge;
    longjmp(errors.jump, 1);
  }
  // Set between reading the header, which picks a default, and starting the decompression, which
  // uses it. Greyscale is converted to three channels; a conversion libjpeg lacks, such as CMYK to
  // RGB, ends in jpegFail.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) longjmp(errors.jump, 1);
  out.width = (int)cinfo.output_width;
  out.height = (int)cinfo.output_height;
  out.pixels.resize((size_t)out.width * out.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // libjpeg advances output_scanline by the lines it delivers, so the row pointer is worked out
    // afresh each time round.
    JSAMPROW row = &out.pixels[(size_t)cinfo.output_scanline * out.width * 3];
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) longjmp(errors.jump, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return DecodeResult::ok;
}

// ---- GIF: the first frame, placed on the logical screen ----

int gifRead(GifFileType* gif, GifByteType* out, int n) {
  // Unlike pngRead this raises no error at the end of the data: it returns a short count, which
  // giflib treats as a failed read.
  MemReader* r = (MemReader*)gif->UserData;
  size_t k = n < 0 ? 0 : (size_t)n;
  if (k > r->size - r->pos) k = r->size - r->pos;
  memcpy(out, r->data + r->pos, k);
  r->pos += k;
  return (int)k;
}

DecodeResult readGifFrame(GifFileType* gif, int transparent, DecodedImage& out) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return DecodeResult::unknown;
  const GifImageDesc& d = gif->Image;
  long sw = gif->SWidth, sh = gif->SHeight;
  // Without a usable screen size the screen is made just large enough for the frame: Left 10 and
  // Width 100 give 110.
  if (sw <= 0 || sh <= 0) {
    sw = (long)d.Left + d.Width;
    sh = (long)d.Top + d.Height;
  }
  // The frame is checked as well as the screen, because it may be the larger of the two and its
  // width sizes the row buffer.
  if (!sizeAllowed(sw, sh) || !sizeAllowed(d.Width, d.Height)) return DecodeResult::tooLarge;
  // The frame's own colour map takes precedence over the file's global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || sw <= 0 || sh <= 0 || d.Width <= 0 || d.Height <= 0) return DecodeResult::unknown;
  out.width = (int)sw;
  out.height = (int)sh;
  out.paletted = true;
  out.paletteSize = map->ColorCount > 256 ? 256 : map->ColorCount;
  // A transparent index outside the palette is ignored, and the palette then keeps three bytes per
  // entry.
  out.paletteBytes = transparent >= 0 && transparent < out.paletteSize ? 4 : 3;
  out.palette.assign((size_t)out.paletteSize * out.paletteBytes, 0);
  for (int i = 0; i < out.paletteSize; i++) {
    unsigned char* e = &out.palette[(size_t)i * out.paletteBytes];
    e[0] = map->Colors[i].Red;
    e[1] = map->Colors[i].Green;
    e[2] = map->Colors[i].Blue;
    if (out.paletteBytes == 4) e[3] = i == transparent ? 0 : 255;
  }
  // Pixels the frame does not cover keep the background index.
  out.pixels.assign((size_t)sw * sh, (unsigned char)gif->SBackGroundColor);
  std::vector<GifPixelType> row(d.Width);
  // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then the odd rows.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  // For an interlaced frame 10 rows high the passes give rows 0 and 8, then 4, then 2 and 6, then
  // 1, 3, 5, 7 and 9.
  for (int pass = 0; pass < passes; pass++)
    for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
      if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return DecodeResult::unknown;
      // A row below the screen has still been read, since the lines come in sequence; only its
      // copy is skipped. Columns past the right edge are cut off likewise.
      long ty = (long)d.Top + y;
      if (ty >= sh) continue;
      for (int x = 0; x < d.Width && (long)d.Left + x < sw; x++) out.pixels[(size_t)ty * sw + d.Left + x] = row[x];
    }
  return DecodeResult::ok;
}

DecodeResult decodeGif(const unsigned char* data, size_t size, DecodedImage& out) {
  MemReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gifRead, &error);
  if (!gif) return DecodeResult::unknown;
  DecodeResult result = DecodeResult::unknown;
  int transparent = -1;
  // Walks the records up to the first image. Extensions met on the way may set the transparent
  // index, which readGifFrame then uses.
  for (bool done = false; !done;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code;
        GifByteType* ext;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
          done = true;
          break;
        }
        // ext[0] is the block's length; bit 0 of the flags in ext[1] says whether the index in
        // ext[4] is meant.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
        while (ext && !done) done = DGifGetExtensionNext(gif, &ext) == GIF_ERROR;
        break;
      }
      case IMAGE_DESC_RECORD_TYPE:
        result = readGifFrame(gif, transparent, out);
        done = true;
        break;
      default:  // the end of the file, or a record giflib does not know
        done = true;
        break;
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

// ---- BMP, PCX and TGA through SDL_image ----
// SDL_image trusts the headers it reads, so each header is checked here first: its size
// limits, and the layouts whose palettes and rows the decoders keep inside their buffers.

DecodeResult checkBmp(const unsigned char* p, size_t size) {
  // 26 bytes are the 14-byte file header and the 12-byte old-style info header; the newer kind
  // needs 14 + 40 = 54.
  if (size < 26) return DecodeResult::unknown;
  uint32_t header = (uint32_t)le32(p + 14);
  long w, h;
  int bits;
  uint32_t colours = 0;
  if (header == 12) {
    w = le16(p + 18);
    h = le16(p + 20);
    bits = le16(p + 24);
  } else {
    if (header < 40 || size < 54) return DecodeResult::unknown;
    w = le32(p + 18);
    h = le32(p + 22);
    bits = le16(p + 28);
    colours = (uint32_t)le32(p + 46);
    // A negative height marks rows stored from the top down, so -480 is checked as 480.
    if (h < 0) h = -(long)h;
  }
  if (w <= 0 || h <= 0) return DecodeResult::unknown;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return DecodeResult::unknown;
  // A 4-bit image may declare at most 16 colours. A count of 0 passes; in this format it stands
  // for the full palette.
  if (bits <= 8 && colours > (1u << bits)) return DecodeResult::unknown;
  return sizeAllowed(w, h) ? DecodeResult::ok : DecodeResult::tooLarge;
}

DecodeResult checkTga(const unsigned char* p, size_t size) {
  if (size < 18) return DecodeResult::unknown;
  int mapType = p[1], type = p[2], bits = p[16], mapBits = p[7];
  long mapFirst = le16(p + 3), mapLength = le16(p + 5), w = le16(p + 12), h = le16(p + 14);
  if (type == 1 || type == 9) {  // colour-mapped
    // The map's entries must end within 256: first entry 16 with length 240 just fits, length 241
    // is refused.
    if (mapType != 1 || bits != 8 || mapFirst + mapLength > 256) return DecodeResult::unknown;
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return DecodeResult::unknown;
  } else if (type == 2 || type == 10) {  // true colour
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return DecodeResult::unknown;
  } else {
    return DecodeResult::unknown;
  }
  if (w <= 0 || h <= 0) return DecodeResult::unknown;
  return sizeAllowed(w, h) ? DecodeResult::ok : DecodeResult::tooLarge;
}

DecodeResult decodeSdl(const unsigned char* data, size_t size, DecodedImage& out,
                       SDL_Surface* (*load)(SDL_RWops*)) {
  if (size > 0x7fffffff) return DecodeResult::tooLarge;
  SDL_RWops* rw = SDL_RWFromConstMem(data, (int)size);
  if (!rw) return DecodeResult::unknown;
  SDL_Surface* s = load(rw);
  // The loaders leave the stream open, so it is released here, before the result is tested, on
  // success and failure alike.
  SDL_FreeRW(rw);
  if (!s) return DecodeResult::unknown;
  const SDL_PixelFormat* fmt = s->format;
  out.width = s->w;
  out.height = s->h;
  out.paletted = fmt->BitsPerPixel == 8 && fmt->palette;
  const unsigned char* pixels = (const unsigned char*)s->pixels;
  if (out.paletted) {
    out.paletteSize = fmt->palette->ncolors > 256 ? 256 : fmt->palette->ncolors;
    out.paletteBytes = 3;
    out.palette.resize((size_t)out.paletteSize * 3);
    for (int i = 0; i < out.paletteSize; i++) {
      out.palette[i * 3] = fmt->palette->colors[i].r;
      out.palette[i * 3 + 1] = fmt->palette->colors[i].g;
      out.palette[i * 3 + 2] = fmt->palette->colors[i].b;
    }
    out.pixels.resize((size_t)s->w * s->h);
    // Surface rows may be padded, so they are copied one by one: with width 5 and pitch 8, five
    // bytes are taken from every eight.
    for (int y = 0; y < s->h; y++) memcpy(&out.pixels[(size_t)y * s->w], pixels + (size_t)y * s->pitch, s->w);
  } else {
    int bytes = fmt->BytesPerPixel;
    out.pixels.resize((size_t)s->w * s->h * 3);
    unsigned char* o = out.pixels.data();
    for (int y = 0; y < s->h; y++)
      for (int x = 0; x < s->w; x++) {
        const unsigned char* q = pixels + (size_t)y * s->pitch + (size_t)x * bytes;
        // Cleared first because memcpy fills only the pixel's own bytes, three of the four for a
        // 24-bit surface.
        Uint32 v = 0;
        memcpy(&v, q, bytes);  // SDL surfaces hold pixels in host order; this host is little-endian
        SDL_GetRGB(v, s->format, &o[0], &o[1], &o[2]);
        o += 3;
      }
  }
  // fmt and pixels point into the surface, so it is freed only after the last use of both.
  SDL_FreeSurface(s);
  return out.width > 0 && out.height > 0 ? DecodeResult::ok : DecodeResult::unknown;
}

// The width and height of a PCX image as SDL_image works them out: from signed 16-bit
// corners, so a corner of 0x8000 or more is negative there.
long pcxWidth(const unsigned char* p) { return (long)(int16_t)le16(p + 8) - (int16_t)le16(p + 4) + 1; }
// Both corners belong to the image, hence the 1: rows 0 to 199 make 200.
long pcxHeight(const unsigned char* p) { return (long)(int16_t)le16(p + 10) - (int16_t)le16(p + 6) + 1; }

DecodeResult checkPcx(const unsigned char* p, size_t size) {
  if (size < 128) return DecodeResult::unknown;
  long w = pcxWidth(p), h = pcxHeight(p);
  int bits = p[3], planes = p[65];
  long bytesPerLine = le16(p + 66);
  // 8-bit paletted or 8-bit red, green, blue planes; lines padded to an even length at most.
  if (bits != 8 || (planes != 1 && planes != 3) || w <= 0 || h <= 0 || bytesPerLine < w || bytesPerLine > w + 1)
    return DecodeResult::unknown;
  return sizeAllowed(w, h) ? DecodeResult::ok : DecodeResult::tooLarge;
}

// SDL_image steps from one colour plane of a PCX line to the next by the image width
// rather than the line length, so a padded line is decoded as if the padding were one
// more column of the image, which is then dropped.
DecodeResult decodePcx(const unsigned char* data, size_t size, DecodedImage& out) {
  long w = pcxWidth(data);
  // Only three-plane images with a padded line need the detour; a single plane has no next plane
  // to misplace.
  if (data[65] != 3 || le16(data + 66) == w) return decodeSdl(data, size, out, IMG_LoadPCX_RW);
  if ((int16_t)le16(data + 8) == INT16_MAX) return DecodeResult::unknown;  // no column to widen into
  std::vector<unsigned char> widened(data, data + size);
  // With xmin 0, xmax 4 and 6 bytes per line, xmax becomes 5 and the width 6, equal to the line
  // length. An xmax of 0xFFFF, which is -1, becomes 0x10000, whose two low bytes give the wanted
  // 0.
  unsigned xmax = le16(data + 8) + 1;
  widened[8] = (unsigned char)xmax;
  widened[9] = (unsigned char)(xmax >> 8);
  DecodedImage wide;
  DecodeResult result = decodeSdl(widened.data(), size, wide, IMG_LoadPCX_RW);
  // The copy below relies on three bytes per pixel and rows of exactly w + 1 pixels.
  if (result != DecodeResult::ok || wide.paletted || wide.width != w + 1) return DecodeResult::unknown;
  out = wide;
  out.width = (int)w;
  // Shrinking cuts off pixels still needed, but the loop reads them from wide. For w = 5, row 1
  // moves from byte 18 to byte 15.
  out.pixels.resize((size_t)w * out.height * 3);
  for (int y = 0; y < out.height; y++)
    memmove(&out.pixels[(size_t)y * w * 3], &wide.pixels[(size_t)y * (w + 1) * 3], (size_t)w * 3);
  return DecodeResult::ok;
}

bool starts(const unsigned char* data, size_t size, const char* magic, size_t n) {
  return size >= n && memcmp(data, magic, n) == 0;
}

}  // namespace

DecodeResult image_Decode(const unsigned char* data, size_t size, DecodedImage& out) {
  // Clears whatever an earlier decode left, since the decoders set only the fields they need.
  out = DecodedImage();
  if (starts(data, size, "\x89PNG\r\n\x1a\n", 8)) return decodePng(data, size, out);
  if (starts(data, size, "\xff\xd8\xff", 3)) return decodeJpeg(data, size, out);
  if (starts(data, size, "GIF87a", 6) || starts(data, size, "GIF89a", 6)) return decodeGif(data, size, out);
  DecodeResult header;
  if (starts(data, size, "BM", 2)) {
    header = checkBmp(data, size);
    return header == DecodeResult::ok ? decodeSdl(data, size, out, IMG_LoadBMP_RW) : header;
  }
  // Once these bytes match, a header that checkPcx refuses is final; it is not tried as TGA.
  if (size >= 128 && data[0] == 0x0A && data[2] == 1) {
    header = checkPcx(data, size);
    return header == DecodeResult::ok ? decodePcx(data, size, out) : header;
  }
  // TGA has no signature: it is whatever is left, if its header makes sense.
  header = checkTga(data, size);
  return header == DecodeResult::ok ? decodeSdl(data, size, out, IMG_LoadTGA_RW) : header;
}

}  // namespace h3
