// The reference of the idle benchmark: a minimal SDL program that presents one 640x480 frame per
// BIOS tick (about 18.2 a second) and otherwise sleeps in SDL's event wait.
#include <SDL.h>

#include <cstdint>
#include <vector>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("idle reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) return 1;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  std::vector<std::uint32_t> px(640 * 480, 0xFF204060u);
  const double tick = 65536.0 / 1193180.0 * 1000.0;  // ms
  double next = static_cast<double>(SDL_GetTicks64());
  for (;;) {
    SDL_Event e;
    const double now = static_cast<double>(SDL_GetTicks64());
    const int wait = now < next ? static_cast<int>(next - now) + 1 : 0;
    if (SDL_WaitEventTimeout(&e, wait) && e.type == SDL_QUIT) break;
    if (static_cast<double>(SDL_GetTicks64()) < next) continue;
    next += tick;
    px[static_cast<std::size_t>(next) % px.size()] ^= 0xFFFFFFu;  // the frame changes a little, as a cursor would
    SDL_UpdateTexture(t, nullptr, px.data(), 640 * 4);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  }
  SDL_Quit();
  return 0;
}
