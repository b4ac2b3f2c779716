'use strict';
// Makes decoded outlines valid as flat polygons in longitude-latitude degrees, the way the
// game tests points and rasterises land (no wrap at ±180):
//   - a ring that crosses the antimeridian (|Δlon| > 180 between neighbours, an even number
//     of times) is cut there into one ring per side, each closed along the meridian ±180;
//   - a ring that crosses it once goes round a pole, and is closed through that pole;
//   - rings without area (e.g. a line along latitude -89.999) are dropped.
// Pieces of an outer ring become polygons of their own; a hole goes with the piece that
// contains it.

const EPS_AREA = 1e-9;

function signedArea(ring) {
  let sum = 0;
  for (let i = 0; i + 1 < ring.length; i++) {
    sum += ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1];
  }
  return sum / 2;
}

function samePoint(a, b) {
  return a[0] === b[0] && a[1] === b[1];
}

function isJump(a, b) {
  return Math.abs(a[0] - b[0]) > 180;
}

// The meridian (180 or -180) on a's side, and the latitude where the segment a-b meets it.
function crossing(a, b) {
  const meridian = a[0] > 0 ? 180 : -180;
  const bLon = b[0] + (a[0] > 0 ? 360 : -360);
  const t = bLon === a[0] ? 0 : (meridian - a[0]) / (bLon - a[0]);
  return { meridian, lat: a[1] + t * (b[1] - a[1]) };
}

function push(ring, point) {
  if (ring.length === 0 || !samePoint(ring[ring.length - 1], point)) ring.push(point);
}

function close(ring) {
  if (ring.length > 0 && !samePoint(ring[0], ring[ring.length - 1])) ring.push(ring[0].slice());
  return ring;
}

// The open ring (closing point removed) rotated to start just after its first jump.
function openAfterFirstJump(ring) {
  const open = samePoint(ring[0], ring[ring.length - 1]) ? ring.slice(0, -1) : ring.slice();
  const n = open.length;
  for (let i = 0; i < n; i++) {
    if (isJump(open[i], open[(i + 1) % n])) {
      return open.slice(i + 1).concat(open.slice(0, i + 1));
    }
  }
  return open;
}

function jumpCount(ring) {
  let count = 0;
  for (let i = 0; i + 1 < ring.length; i++) if (isJump(ring[i], ring[i + 1])) count++;
  return count;
}

// Returns the flat rings that replace `ring`.
function planarRings(ring) {
  const jumps = jumpCount(ring);
  if (jumps === 0) return [ring];
  const open = openAfterFirstJump(ring);
  const n = open.length;
  const last = open[n - 1];
  const first = open[0];
  if (jumps % 2 === 1) {
    // Round a pole: follow the ring from the meridian on one side to the other, then close
    // along the map's edge through the pole on the ring's side of the equator.
    const c = crossing(last, first);
    const meanLat = open.reduce((s, p) => s + p[1], 0) / n;
    const pole = meanLat < 0 ? -90 : 90;
    const out = [];
    push(out, [-c.meridian, c.lat]);
    for (const p of open) push(out, p);
    push(out, [c.meridian, c.lat]);
    push(out, [c.meridian, pole]);
    push(out, [-c.meridian, pole]);
    return [close(out)];
  }
  if (jumps !== 2) throw new Error(`a ring crosses the antimeridian ${jumps} times; only 2 are handled`);
  const pieces = [];
  let current = [];
  const entry = crossing(last, first);
  push(current, [-entry.meridian, entry.lat]);
  for (let i = 0; i < n; i++) {
    const a = open[i];
    push(current, a);
    if (i + 1 < n && isJump(a, open[i + 1])) {
      const c = crossing(a, open[i + 1]);
      push(current, [c.meridian, c.lat]);
      pieces.push(close(current));
      current = [];
      push(current, [-c.meridian, c.lat]);
    }
  }
  push(current, [entry.meridian, entry.lat]);
  pieces.push(close(current));
  return pieces;
}

function insideRing(point, ring) {
  let inside = false;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const [xi, yi] = ring[i];
    const [xj, yj] = ring[j];
    if ((yi > point[1]) !== (yj > point[1]) &&
        point[0] < ((xj - xi) * (point[1] - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// One decoded polygon (outer ring, holes) -> zero or more flat polygons.
function planarPolygon(polygon) {
  const rings = polygon.filter((ring) => ring.length >= 4 && Math.abs(signedArea(ring)) > EPS_AREA);
  if (rings.length === 0) return [];
  const [outer, ...holes] = rings;
  const pieces = planarRings(outer).filter(
    (ring) => ring.length >= 4 && Math.abs(signedArea(ring)) > EPS_AREA);
  const polygons = pieces.map((ring) => [ring]);
  for (const hole of holes) {
    for (const piece of planarRings(hole)) {
      const owner = polygons.find((p) => insideRing(piece[0], p[0]));
      if (owner) owner.push(piece);
    }
  }
  return polygons;
}

function planarMultiPolygon(coordinates) {
  return coordinates.flatMap(planarPolygon);
}

module.exports = { planarMultiPolygon, planarPolygon, planarRings, signedArea };
