/* Preloaded into qir by bench/startup: at the first present of the display it
   writes the monotonic time and the process's CPU time so far (user and
   system, all threads), both in nanoseconds, to the file named by
   QIR_STARTUP_OUT and ends the process at once. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void Report(void) {
  struct timespec ts, cpu;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  const char* path = getenv("QIR_STARTUP_OUT");
  if (path != NULL) {
    char text[96];
    const int n = snprintf(text, sizeof text, "%lld %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec,
                           (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (write(fd, text, (size_t)n) != n) {
      }
      close(fd);
    }
  }
  _exit(0);
}

/* The SDL back end presents through its renderer; a window surface update is
   caught as well in case a build presents that way. */
void SDL_RenderPresent(void* renderer) {
  (void)renderer;
  Report();
}

int SDL_UpdateWindowSurface(void* window) {
  (void)window;
  Report();
  return 0;
}
