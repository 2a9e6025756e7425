// Placeholder until the SDL2 back end is built.
#include <SDL.h>
