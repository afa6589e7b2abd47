#include "demos/sdl_backend.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "demos/palette.h"

namespace klio::vga {
namespace {

// Keys without a character of their own. Other special keys (arrows, function keys) arrive as
// 0, the first byte of an extended key code: they still count as "a key".
int specialKeyCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE:
            return kEscape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return '\r';
        case SDLK_BACKSPACE:
            return '\b';
        case SDLK_TAB:
            return '\t';
        default:
            return (sym >= 32 && sym < 127) ? -1 : 0;  // -1: comes as text input instead
    }
}

bool isModifier(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_MODE:
            return true;
        default:
            return false;
    }
}

// SDL falls back to drivers that show nothing when no display answers (a wrong DISPLAY, or an X
// server that drops the connection while it starts): a demo there would wait for a key that can
// never be typed. Such a driver is taken only when SDL_VIDEODRIVER names it.
bool showsNothing(const char* driver) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (std::strcmp(driver, invisible) == 0) return true;
    }
    return false;
}

bool requestedByUser(const char* driver) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && std::strcmp(requested, driver) == 0;
}

}  // namespace

SdlBackend::SdlBackend(std::string title, int scale) : title_(std::move(title)), scale_(scale) {}

SdlBackend::~SdlBackend() {
    close();
    SDL_Quit();  // harmless when nothing is initialised
}

bool SdlBackend::open() {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && showsNothing(driver) && !requestedByUser(driver)) {
        error_ = std::string("no display to show the window on (only SDL's \"") + driver +
                 "\" video driver started; is DISPLAY right?)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWidth * scale_, kHeight * scale_, SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
        SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    }
    if (!texture_) {
        error_ = SDL_GetError();
        close();
        return false;
    }
    SDL_StartTextInput();
    closedByUser_ = false;
    keys_.clear();
    return true;
}

void SdlBackend::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    const bool wasOpen = window_ != nullptr || renderer_ != nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (wasOpen || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                closedByUser_ = true;
                keys_.push_back(kEscape);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closedByUser_ = true;
                    keys_.push_back(kEscape);
                }
                break;
            case SDL_KEYDOWN: {
                if (isModifier(event.key.keysym.sym)) break;
                const int code = specialKeyCode(event.key.keysym.sym);
                if (code >= 0) keys_.push_back(code);
                break;
            }
            case SDL_TEXTINPUT: {
                // One key per character typed; a character beyond ASCII counts as a key without
                // a code of its own.
                for (const char* p = event.text.text; *p; ++p) {
                    const auto byte = static_cast<unsigned char>(*p);
                    if (byte < 0x80) {
                        keys_.push_back(byte);
                    } else if ((byte & 0xC0) == 0xC0) {
                        keys_.push_back(0);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}

void SdlBackend::present(const Frame& frame) {
    if (!texture_) return;
    const Palette& palette = defaultPalette();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < kHeight; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = palette[frame[y * kWidth + x]];
            row[x] = 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
        }
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlBackend::keyWaiting(const Frame& frame) {
    present(frame);
    pumpEvents();
    return !keys_.empty();
}

int SdlBackend::readKey(const Frame& frame) {
    present(frame);
    pumpEvents();
    while (keys_.empty()) {
        if (!window_) return kEscape;  // nothing could ever be typed
        SDL_WaitEventTimeout(nullptr, 50);
        present(frame);  // repaint after exposure or resize
        pumpEvents();
    }
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

void SdlBackend::delay(int ms, const Frame& frame) {
    const Uint64 start = SDL_GetTicks64();
    present(frame);
    pumpEvents();
    for (;;) {
        const Uint64 elapsed = SDL_GetTicks64() - start;
        if (elapsed >= static_cast<Uint64>(ms)) break;
        SDL_Delay(static_cast<Uint32>(ms - elapsed));
    }
    pumpEvents();
}

}  // namespace klio::vga
