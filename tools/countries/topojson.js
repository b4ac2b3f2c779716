'use strict';
// Decodes TopoJSON geometries into GeoJSON coordinates.
//
// Arcs may be quantized ("transform" present: each arc is a first absolute position followed by
// deltas, all in integer grid units) or plain. A ring lists arc indices; a negative index ~i
// means arc i walked backwards. Consecutive arcs share their meeting point, so every arc after
// the first contributes all but its first position.

function decodeArcs(topology) {
  const transform = topology.transform;
  return topology.arcs.map((arc) => {
    if (!transform) return arc.map((p) => [p[0], p[1]]);
    const [sx, sy] = transform.scale;
    const [tx, ty] = transform.translate;
    let x = 0;
    let y = 0;
    return arc.map((p) => {
      x += p[0];
      y += p[1];
      return [x * sx + tx, y * sy + ty];
    });
  });
}

function stitchRing(arcIndices, arcs) {
  const ring = [];
  arcIndices.forEach((index, k) => {
    const forward = index >= 0;
    const arc = arcs[forward ? index : ~index];
    if (!arc) throw new Error(`arc index ${index} out of range`);
    const points = forward ? arc : arc.slice().reverse();
    ring.push(...(k === 0 ? points : points.slice(1)));
  });
  return ring;
}

// Every areal geometry as a MultiPolygon coordinate array (polygon, ring, position), so a
// single-piece country has the same four-level nesting as an archipelago.
function toMultiPolygon(geometry, arcs) {
  const polygon = (rings) => rings.map((ring) => stitchRing(ring, arcs));
  switch (geometry.type) {
    case 'Polygon':
      return [polygon(geometry.arcs)];
    case 'MultiPolygon':
      return geometry.arcs.map(polygon);
    default:
      return null;
  }
}

module.exports = { decodeArcs, stitchRing, toMultiPolygon };
