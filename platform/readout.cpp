// The readout of --edit, drawn over the picture of each presented frame by the window's presenter
// (platform/window_view.cpp), after the parts have drawn their frame and before the swap. It saves
// and restores every piece of GL state it touches, so the next frame of a part finds GL exactly as
// the part's previous frame left it, and the capture, which presents offscreen, never draws it.
#include <GL/freeglut.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/editing.h"
#include "platform/window_view.h"

namespace {

std::vector<std::string> lines;
bool shown = true;
bool keeping = false;
bool reshowing = false;
// The last picture presented while keeping, for a window that draws straight into its back buffer
// (with a render size the offscreen drawing keeps it by itself).
GLuint keptTexture = 0;
int keptWidth = 0;
int keptHeight = 0;

void *const font = GLUT_BITMAP_9_BY_15;
constexpr int glyphWidth = 9;
constexpr int lineHeight = 15;
constexpr int margin = 4;

void keepOrShowPicture(const PictureArea& area) {
    if (reshowing) {
        if (!keptTexture || keptWidth != area.width || keptHeight != area.height) return;
        glBindTexture(GL_TEXTURE_2D, keptTexture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2i(0, 0);
        glTexCoord2f(1, 0), glVertex2i(area.width, 0);
        glTexCoord2f(1, 1), glVertex2i(area.width, area.height);
        glTexCoord2f(0, 1), glVertex2i(0, area.height);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        return;
    }
    if (!keeping) return;
    if (!keptTexture) glGenTextures(1, &keptTexture);
    glBindTexture(GL_TEXTURE_2D, keptTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, area.x, area.y, area.width, area.height, 0);
    keptWidth = area.width;
    keptHeight = area.height;
}

// The readout's lines, each cut to the picture's width and long ones wrapped.
std::vector<std::string> fittedLines(int width) {
    size_t columns = size_t(std::max(8, (width - 3 * margin) / glyphWidth));
    std::vector<std::string> fitted;
    for (const std::string& line : lines) {
        for (size_t at = 0; at < line.size() || at == 0; at += columns) {
            fitted.push_back(line.substr(at, columns));
            if (line.empty()) break;
        }
    }
    return fitted;
}

void drawReadout(const PictureArea& area, bool pictureKeptOffscreen) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, area.width, 0, area.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(area.x, area.y, area.width, area.height);
    glScissor(area.x, area.y, area.width, area.height);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);

    if (!pictureKeptOffscreen) keepOrShowPicture(area);

    std::vector<std::string> fitted = shown ? fittedLines(area.width) : std::vector<std::string>();
    if (!fitted.empty()) {
        size_t longest = 0;
        for (const std::string& line : fitted) longest = std::max(longest, line.size());
        int boxWidth = int(longest) * glyphWidth + 2 * margin;
        int boxHeight = int(fitted.size()) * lineHeight + 2 * margin;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
        glRecti(0, area.height - boxHeight, boxWidth, area.height);
        glDisable(GL_BLEND);
        for (size_t i = 0; i < fitted.size(); ++i) {
            // Error lines (the first is the status) stand out.
            if (i == 0)
                glColor3f(1.0f, 1.0f, 0.85f);
            else
                glColor3f(1.0f, 0.45f, 0.35f);
            glRasterPos2i(margin, area.height - margin - int(i + 1) * lineHeight + 4);
            glutBitmapString(font, reinterpret_cast<const unsigned char*>(fitted[i].c_str()));
        }
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void installReadout() { setPictureOverlay(drawReadout); }

void setReadoutText(const std::string& text) {
    lines.clear();
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

void setReadoutShown(bool show) { shown = show; }
bool readoutShown() { return shown; }

void keepPictures(bool keep) { keeping = keep; }

void representPicture() {
    reshowing = true;
    presentWindowFrameAgain();
    reshowing = false;
}
