/*
 * Answers bounds and hit queries by delegating to the shared piece definition, which must
 * therefore not be null.
 */
#include "runtime/display/Bitmap.hpp"

#include "runtime/art/ArtDefs.hpp"

namespace rt {

Bitmap::Bitmap(std::shared_ptr<const PieceDef> piece, bool fromArt) : _piece(std::move(piece)), _fromArt(fromArt) {}

Rect Bitmap::localBounds() const { return {_piece->ox, _piece->oy, _piece->w, _piece->h}; }

bool Bitmap::hitShape(double localX, double localY) const { return _piece->covered(localX, localY); }

}   // namespace rt
