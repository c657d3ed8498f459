#pragma once

#include "platform/core/transform.h"
#include "platform/render/material.h"

// Builds the master set of piece templates under `jigsaw`: 25 base nodes "11".."55", each with
// its nine variants "11TL" .. "11BR" carrying the generated jigsaw meshes.
void BuildPieceTemplates(engine::Transform* jigsaw, const engine::MaterialPtr& face,
                         const engine::MaterialPtr& rim);
