#pragma once
// The emulated screen in an SDL window, scaled by a whole factor with its 16:10 shape kept.
// Keys typed in the window become the library's key codes (a character, or 0 first for a key
// without one); closing the window counts as Escape.

#include <deque>
#include <string>

#include "demos/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace klio::vga {

class SdlBackend : public Backend {
  public:
    explicit SdlBackend(std::string title, int scale = 3);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool open() override;
    void close() override;
    bool keyWaiting(const Frame& frame) override;
    int readKey(const Frame& frame) override;
    void delay(int ms, const Frame& frame) override;
    bool finished() const override { return closedByUser_ || !window_; }
    std::string errorText() const override { return error_; }

  private:
    void pumpEvents();
    void present(const Frame& frame);

    std::string title_;
    int scale_;
    std::string error_;
    SDL_Window* window_ = nullptr;  // owned; SDL objects are released in close()
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::deque<int> keys_;
    bool closedByUser_ = false;
};

}  // namespace klio::vga
