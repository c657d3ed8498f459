#include "platform/render/mesh_filter.h"

// MeshFilter is data only; this unit makes sure its header compiles on its own.
