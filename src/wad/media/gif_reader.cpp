// GIF through giflib, record by record rather than slurped whole, so the sizes are
// checked before any pixel is decoded and only the first picture is read. Its colours
// come from its own colour table or the file's, its transparency from the graphics
// control block before it; a pixel whose index the table does not hold, a picture
// outside the file's screen and a file cut short are errors.
#include <memory>
#include <string>
#include <vector>

#include "wad/media/image_readers.h"
#include "wad/media/media_libraries.h"

namespace cairnmill::media {

namespace {

struct GifInput {
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

int ReadBytes(GifFileType* file, GifByteType* out, int count) {
  auto* input = static_cast<GifInput*>(file->UserData);
  const size_t taken = std::min(size_t(std::max(count, 0)), input->bytes.size() - input->position);
  std::copy_n(input->bytes.begin() + ptrdiff_t(input->position), taken, out);
  input->position += taken;
  return static_cast<int>(taken);
}

class GifReader {
 public:
  explicit GifReader(std::span<const uint8_t> bytes) : input_{bytes, 0} {
    int error = 0;
    file_ = gif_.DGifOpen(&input_, ReadBytes, &error);
    if (!file_) Fail(error);
  }
  ~GifReader() {
    int error = 0;
    gif_.DGifCloseFile(file_, &error);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  RgbaImage Read(const SizeCheck& check) {
    check(file_->SWidth, file_->SHeight);
    int transparent = NO_TRANSPARENT_COLOR;
    while (true) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (gif_.DGifGetRecordType(file_, &record) == GIF_ERROR) Fail(file_->Error);
      if (record == TERMINATE_RECORD_TYPE) throw MediaError("damaged GIF: it holds no picture");
      if (record == EXTENSION_RECORD_TYPE) {
        transparent = ReadExtension(transparent);
      } else if (record == IMAGE_DESC_RECORD_TYPE) {
        return ReadPicture(transparent);
      } else {
        throw MediaError("damaged GIF: a record of no known kind");
      }
    }
  }

 private:
  // The transparent index a graphics control block gives, else `transparent`.
  int ReadExtension(int transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (gif_.DGifGetExtension(file_, &code, &block) == GIF_ERROR) Fail(file_->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      GraphicsControlBlock control{};
      if (gif_.DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) Fail(file_->Error);
      transparent = control.TransparentColor;
    }
    while (block) {
      if (gif_.DGifGetExtensionNext(file_, &block) == GIF_ERROR) Fail(file_->Error);
    }
    return transparent;
  }

  RgbaImage ReadPicture(int transparent) {
    if (gif_.DGifGetImageDesc(file_) == GIF_ERROR) Fail(file_->Error);
    const GifImageDesc& frame = file_->Image;
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 1 || frame.Height < 1 ||
        frame.Width > file_->SWidth - frame.Left || frame.Height > file_->SHeight - frame.Top) {
      throw MediaError("damaged GIF: its picture lies outside its screen");
    }
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : file_->SColorMap;
    if (!colours) throw MediaError("damaged GIF: it has no colour table");
    RgbaImage image{file_->SWidth, file_->SHeight, {}, std::nullopt};
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    std::vector<GifPixelType> line(size_t(frame.Width));
    for (const int y : RowOrder(frame.Height, frame.Interlace)) {
      if (gif_.DGifGetLine(file_, line.data(), frame.Width) == GIF_ERROR) Fail(file_->Error);
      uint8_t* out =
          &image.rgba[(size_t(frame.Top + y) * size_t(image.width) + size_t(frame.Left)) * 4];
      for (const GifPixelType index : line) {
        if (index >= colours->ColorCount) {
          throw MediaError("damaged GIF: a pixel's colour " + std::to_string(index) +
                           " is not in its table of " + std::to_string(colours->ColorCount));
        }
        const GifColorType& colour = colours->Colors[index];
        out[0] = colour.Red;
        out[1] = colour.Green;
        out[2] = colour.Blue;
        out[3] = index == transparent ? 0 : 255;
        out += 4;
      }
    }
    return image;
  }

  // The rows in the order the file gives them: an interlaced picture gives every eighth
  // row from 0, every eighth from 4, every fourth from 2, then every second from 1.
  static std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
      for (int y = 0; y < height; ++y) rows.push_back(y);
      return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    }
    return rows;
  }

  [[noreturn]] void Fail(int error) const {
    if (error == D_GIF_ERR_READ_FAILED) throw MediaError("damaged GIF: the file is cut short");
    const char* why = gif_.GifErrorString(error);
    throw MediaError(std::string("damaged GIF: ") + (why ? why : "unknown error"));
  }

  const GifLibrary& gif_ = GifLibrary::Get();
  GifInput input_;
  GifFileType* file_ = nullptr;
};

}  // namespace

RgbaImage ReadGif(std::span<const uint8_t> bytes, const SizeCheck& check) {
  return GifReader(bytes).Read(check);
}

}  // namespace cairnmill::media
