#include "engine/movie.h"

clMoviePlayer gMoviePlayer;
