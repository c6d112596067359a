/*
 * Finds a DejaVu font on disk, opens it through FreeType and measures text by adding up glyph
 * advances, which needs a face that openFontFace has opened.
 */
#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <unistd.h>

std::string findDejaVuFont(const std::string& file) {
    for (const char* folder : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                               "/usr/local/share/fonts/"}) {
        std::string path = folder + file;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0) return path;
    }
    return "";
}

FontFace::~FontFace() {
    // The face goes first, because FT_Done_FreeType also frees the faces its library still has.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

bool openFontFace(FontFace& font, const std::string& path) {
    if (path.empty() || FT_Init_FreeType(&font.library) != 0) return false;
    if (FT_New_Face(font.library, path.c_str(), 0, &font.face) == 0) return true;
    font.face = nullptr;
    return false;
}

int fontTextWidth(FontFace& font, const std::string& text, int pixels) {
    if (!font.face) return 0;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(pixels));
    int width = 0;
    // Advances come in 1/64 pixel, so one of 640 adds 10. A character that fails to load adds
    // nothing.
    for (unsigned char c : text)
        if (FT_Load_Char(font.face, c, FT_LOAD_DEFAULT) == 0) width += int(font.face->glyph->advance.x >> 6);
    return width;
}
