// The machine's fonts: the programs label their pictures with DejaVu, from wherever the system
// keeps it.
#pragma once

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The readable regular file of that name ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf") in the first of
// the usual DejaVu folders (Debian's, then other systems'); "" when none holds it.
std::string findDejaVuFont(const std::string& file);

// One FreeType face and its library, released together with the object.
struct FontFace {
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;  // an FT_Face; null when the font could not be opened
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();
};

// False when path is empty or FreeType does not take the file; the face stays null then.
bool openFontFace(FontFace& font, const std::string& path);

// The advance of `text` at `pixels` pixels a line, one byte a character; 0 without a face.
int fontTextWidth(FontFace& font, const std::string& text, int pixels);
