#include "puzzle/options.h"
