#pragma once

#include <cstddef>

#include "platform/Component.h"
#include "platform/ui/RectTransform.h"

namespace orbiclast {

struct UiMesh;

// Clips everything below its object to the object's box: what lies wholly outside is neither
// drawn nor hit, what crosses the edge is drawn and hit only inside it. Masks nest (the clip is
// the intersection). A button clipped out of sight can still be pressed by name
// (Ui::pressButton), as a scrolled list's rows are there even when not in view.
class RectMask : public Component {};

// The part of `a` inside `b`; an empty box (zero size at a's corner) when they do not overlap.
UiRect intersect(const UiRect& a, const UiRect& b);
bool overlaps(const UiRect& a, const UiRect& b);

// Cuts the quads of `mesh` from vertex `first` on to `clip`, their texture coordinates with
// them; a quad wholly outside is collapsed to nothing (the batches keep their counts).
void clipQuads(UiMesh& mesh, size_t first, const UiRect& clip);

}  // namespace orbiclast
