/* Preloaded into qir by bench/startup: at the first present of a picture that
   is not wholly black it writes the monotonic time and the process's CPU time
   so far (user and system, all threads), both in nanoseconds, to the file
   named by QIR_STARTUP_OUT and ends the process at once. Black presents (the
   display cleared before anything is shown) go through to SDL and are
   counted; their number follows the two times. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int gSeen;          /* the last picture handed to SDL had a lit pixel */
static long gBlackFrames;  /* presents let through before the first lit one */

static void Report(void) {
  struct timespec ts, cpu;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  const char* path = getenv("QIR_STARTUP_OUT");
  if (path != NULL) {
    char text[128];
    const int n = snprintf(text, sizeof text, "%lld %lld %ld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec,
                           (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec, gBlackFrames);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (write(fd, text, (size_t)n) != n) {
      }
      close(fd);
    }
  }
  _exit(0);
}

static int AnyLit(const void* pixels, int pitch, int rows, int rowBytes) {
  const unsigned char* row = (const unsigned char*)pixels;
  for (int y = 0; y < rows; ++y, row += pitch) {
    for (int x = 0; x < rowBytes; ++x) {
      if (row[x] != 0) return 1;
    }
  }
  return 0;
}

/* SDL's own functions, looked up before the program starts: a look-up later
   would wait for any library the program is loading meanwhile. */
typedef int (*UpdateTextureFn)(void*, const void*, const void*, int);
typedef int (*QueryTextureFn)(void*, uint32_t*, int*, int*, int*);
typedef void (*RenderPresentFn)(void*);
static UpdateTextureFn gUpdateTexture;
static QueryTextureFn gQueryTexture;
static RenderPresentFn gRenderPresent;

__attribute__((constructor)) static void FindSdl(void) {
  gUpdateTexture = (UpdateTextureFn)dlsym(RTLD_NEXT, "SDL_UpdateTexture");
  gQueryTexture = (QueryTextureFn)dlsym(RTLD_NEXT, "SDL_QueryTexture");
  gRenderPresent = (RenderPresentFn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
}

/* The SDL back end hands each 16-bit picture to its streaming texture, then
   presents. Only whole-texture updates are looked at. */
int SDL_UpdateTexture(void* texture, const void* rect, const void* pixels, int pitch) {
  int width = 0, height = 0;
  if (rect == NULL && pixels != NULL && pitch > 0 && gQueryTexture != NULL &&
      gQueryTexture(texture, NULL, NULL, &width, &height) == 0 && width * 2 <= pitch)
    gSeen = AnyLit(pixels, pitch, height, width * 2);
  return gUpdateTexture != NULL ? gUpdateTexture(texture, rect, pixels, pitch) : -1;
}

void SDL_RenderPresent(void* renderer) {
  if (gSeen) Report();
  ++gBlackFrames;
  if (gRenderPresent != NULL) gRenderPresent(renderer);
}

/* A window surface update is caught as well in case a build presents that
   way; its pixels are not looked at. */
int SDL_UpdateWindowSurface(void* window) {
  (void)window;
  Report();
  return 0;
}
