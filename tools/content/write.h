// Turns the generated scenes and pictures into the bytes of their library entries.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/content/content.h"
#include "tools/library_writer/library_writer.h"
#include "tools/png/png_image.h"
#include "tools/tds/tds_writer.h"

namespace content {

TdsScene tdsScene(const ContentScene& scene);
std::vector<uint8_t> pictureBytes(const ContentPicture& picture);
PngImage pictureImage(const ContentPicture& picture);
// Every entry, in library order.
std::vector<LibraryEntry> contentEntries();

}  // namespace content
