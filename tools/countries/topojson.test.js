'use strict';
// Run with `node tools/countries/topojson.test.js` (ctest runs it too when node is installed).
const test = require('node:test');
const assert = require('node:assert/strict');
const { decodeArcs, toMultiPolygon } = require('./topojson');
const { convert } = require('./convert');
const { planarMultiPolygon } = require('./planar');

// Grid step 0.5 x 0.25 from (10, 20). Arc 0 runs (10,20) -> (11,20) -> (11,21); arc 1 closes the
// square back through (10,21). Arc 2 is a small triangle used as a hole.
const fixture = () => ({
  type: 'Topology',
  transform: { scale: [0.5, 0.25], translate: [10, 20] },
  arcs: [
    [[0, 0], [2, 0], [0, 4]],
    [[2, 4], [-2, 0], [0, -4]],
    [[1, 1], [0, 1], [1, -1], [-1, 0]],
  ],
  objects: {
    countries: {
      type: 'GeometryCollection',
      geometries: [
        { type: 'Polygon', arcs: [[0, 1]], properties: { name: 'Dem. Rep. Congo' } },
        { type: 'Polygon', arcs: [[-2, -1]], id: '999', properties: { name: 'Nowhere' } },
        { type: 'MultiPolygon', arcs: [[[0, 1], [2]], [[-3]]], properties: { name: 'Fiji' } },
      ],
    },
  },
});

const square = [[10, 20], [11, 20], [11, 21], [10, 21], [10, 20]];
const hole = [[10.5, 20.25], [10.5, 20.5], [11, 20.25], [10.5, 20.25]];

test('quantized arcs are delta-decoded and scaled', () => {
  const arcs = decodeArcs(fixture());
  assert.deepEqual(arcs[0], [[10, 20], [11, 20], [11, 21]]);
  assert.deepEqual(arcs[1], [[11, 21], [10, 21], [10, 20]]);
});

test('plain arcs are taken as they are', () => {
  const topology = { arcs: [[[1, 2], [3, 4]]] };
  assert.deepEqual(decodeArcs(topology), [[[1, 2], [3, 4]]]);
});

test('rings stitch arcs without repeating the shared point', () => {
  const t = fixture();
  const coords = toMultiPolygon(t.objects.countries.geometries[0], decodeArcs(t));
  assert.deepEqual(coords, [[square]]);
});

test('negative indices walk the arc backwards', () => {
  const t = fixture();
  const coords = toMultiPolygon(t.objects.countries.geometries[1], decodeArcs(t));
  assert.deepEqual(coords, [[square.slice().reverse()]]);
});

test('multipolygons keep holes and every piece', () => {
  const t = fixture();
  const coords = toMultiPolygon(t.objects.countries.geometries[2], decodeArcs(t));
  assert.deepEqual(coords, [[square, hole], [hole.slice().reverse()]]);
});

test('an arc index out of range is an error, not a silent gap', () => {
  const t = fixture();
  const bad = { type: 'Polygon', arcs: [[0, 7]] };
  assert.throws(() => toMultiPolygon(bad, decodeArcs(t)), /out of range/);
});

test('conversion expands names, finds populations through aliases, lists the rest', () => {
  const rows = [
    { country: 'The Democratic Republic of Congo', population: 84068091 },
    { country: 'Fiji Islands', population: 883483 },
  ];
  const { features, populations, missing } = convert(fixture(), rows);
  assert.deepEqual(features.map((f) => f.properties.ADMIN),
    ['Democratic Republic of the Congo', 'Nowhere', 'Fiji']);
  assert.ok(features.every((f) => f.geometry.type === 'MultiPolygon'));
  assert.equal(features[1].properties.ISO_N3, '999');
  assert.deepEqual(populations, [
    { country: 'Democratic Republic of the Congo', population: 84068091 },
    { country: 'Fiji', population: 883483 },
  ]);
  assert.deepEqual(missing, ['Nowhere']);
});

test('a population table that repeats a name is rejected', () => {
  const rows = [{ country: 'Fiji Islands', population: 1 }, { country: 'Fiji Islands', population: 2 }];
  assert.throws(() => convert(fixture(), rows), /repeats/);
});

test('a ring across the antimeridian is cut into one flat ring per side', () => {
  // A box from 170 E to 170 W between 60 and 70 N, stored the way TopoJSON keeps it.
  const ring = [[170, 60], [170, 70], [-170, 70], [-170, 60], [170, 60]];
  const pieces = planarMultiPolygon([[ring]]);
  assert.deepEqual(pieces, [
    [[[-180, 70], [-170, 70], [-170, 60], [-180, 60], [-180, 70]]],
    [[[180, 60], [170, 60], [170, 70], [180, 70], [180, 60]]],
  ]);
});

test('a ring round the south pole is closed through the pole, zero-area rings dropped', () => {
  const pole = [[-180, -89.999], [0, -89.999], [179, -89.999], [-180, -89.999]];
  const coast = [[-180, -70], [-60, -65], [60, -68], [179, -72], [-180, -70]];
  const [polygon, ...rest] = planarMultiPolygon([[pole, coast]]);
  assert.equal(rest.length, 0);
  assert.equal(polygon.length, 1);
  const lons = polygon[0].map((p) => p[0]);
  const lats = polygon[0].map((p) => p[1]);
  assert.equal(Math.min(...lons), -180);
  assert.equal(Math.max(...lons), 180);
  assert.equal(Math.min(...lats), -90);
  assert.deepEqual(polygon[0][0], polygon[0][polygon[0].length - 1]);
  for (let i = 0; i + 1 < polygon[0].length; i++) {
    const [a, b] = [polygon[0][i], polygon[0][i + 1]];
    assert.ok(Math.abs(a[0] - b[0]) <= 180 || Math.abs(a[1]) === 90, `jump ${a} -> ${b}`);
  }
});
