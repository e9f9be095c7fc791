#!/usr/bin/env python3
"""Writes liti8.x, the station's model of the Tarvel AHRS board, as a DirectX text .x file.

Coordinates are left-handed, as the file format has them: x to the board's right, y up out of
its component side, z forward along the board's X axis (the arrow). Every face runs clockwise
seen from outside. One material per colour; the view draws them unlit, so parts of one colour
are told apart by giving the board's edges their own darker material.

    python3 assets/make_liti8.py > assets/liti8.x
"""

MATERIALS = [  # name, red, green, blue
    ("board", 0.05, 0.50, 0.22),
    ("board_edge", 0.02, 0.26, 0.11),
    ("chip", 0.10, 0.10, 0.11),
    ("chip_top", 0.22, 0.22, 0.24),
    ("pin", 0.86, 0.68, 0.20),
    ("pad", 0.78, 0.78, 0.80),
    ("capacitor", 0.80, 0.58, 0.32),
    ("led", 0.95, 0.12, 0.10),
    ("arrow", 1.00, 0.86, 0.00),
]
M = {name: i for i, (name, *_rest) in enumerate(MATERIALS)}

vertices = []
faces = []  # (indices, material)


def box(x0, y0, z0, x1, y1, z1, material, top=None, sides=None):
    """An axis-aligned box; `top` and `sides` give other materials to those faces."""
    base = len(vertices)
    for i in range(8):
        vertices.append((x1 if i & 1 else x0, y1 if i & 2 else y0, z1 if i & 4 else z0))
    side = M[sides or material]
    quads = [
        ((0, 2, 3, 1), side),  # back, -z
        ((4, 5, 7, 6), side),  # front, +z
        ((0, 4, 6, 2), side),  # left, -x
        ((1, 3, 7, 5), side),  # right, +x
        ((2, 6, 7, 3), M[top or material]),  # top, +y
        ((0, 1, 5, 4), M[material]),  # bottom, -y
    ]
    for quad, mat in quads:
        faces.append(([base + i for i in quad], mat))


def prism(points, y0, y1, material):
    """A vertical prism over a triangle given clockwise seen from above (x, z pairs)."""
    base = len(vertices)
    for y in (y0, y1):
        for x, z in points:
            vertices.append((x, y, z))
    m = M[material]
    faces.append(([base + 3, base + 4, base + 5], m))  # top
    faces.append(([base + 0, base + 2, base + 1], m))  # bottom
    for a in range(3):
        b = (a + 1) % 3
        faces.append(([base + b, base + 3 + b, base + 3 + a, base + a], m))


T = 0.03  # half the board's thickness
# The board: 1.2 wide, 1.6 long, corner pads for the mounting holes.
box(-0.6, -T, -0.8, 0.6, T, 0.8, "board", sides="board_edge")
for x in (-0.52, 0.44):
    for z in (-0.72, 0.64):
        box(x, T, z, x + 0.08, T + 0.006, z + 0.08, "pad")
# Processor on the left, the inertial sensor on the right, the barometer in front of it.
box(-0.50, T, -0.30, -0.16, T + 0.05, 0.04, "chip", top="chip_top")
for i in range(6):  # pins along both sides of the processor
    z = -0.27 + i * 0.055
    box(-0.54, T, z, -0.50, T + 0.015, z + 0.025, "pin")
    box(-0.16, T, z, -0.12, T + 0.015, z + 0.025, "pin")
box(0.18, T, -0.22, 0.40, T + 0.04, 0.00, "chip", top="chip_top")
box(0.22, T, 0.16, 0.36, T + 0.07, 0.30, "pad")
# Capacitors and the status lamp.
for x, z in ((-0.44, 0.16), (-0.30, 0.16), (0.44, -0.36), (0.44, 0.08)):
    box(x, T, z, x + 0.07, T + 0.06, z + 0.04, "capacitor")
box(0.46, T, 0.42, 0.52, T + 0.04, 0.48, "led")
# Pin header across the rear edge: black strip, gold pins.
box(-0.40, T, -0.78, 0.40, T + 0.10, -0.66, "chip")
for i in range(8):
    x = -0.35 + i * 0.1
    box(x, T + 0.10, -0.74, x + 0.03, T + 0.18, -0.71, "pin")
# The arrow along the board's X axis, down the middle.
box(-0.05, T, -0.55, 0.05, T + 0.025, 0.50, "arrow")
prism([(-0.15, 0.50), (0.0, 0.76), (0.15, 0.50)], T, T + 0.025, "arrow")


def out():
    lines = ["xof 0302txt 0032", "", "Mesh TarvelBoard {"]
    lines.append(f" {len(vertices)};")
    for i, (x, y, z) in enumerate(vertices):
        end = ";" if i == len(vertices) - 1 else ","
        lines.append(f" {x:.4f};{y:.4f};{z:.4f};{end}")
    lines.append(f" {len(faces)};")
    for i, (idx, _m) in enumerate(faces):
        end = ";" if i == len(faces) - 1 else ","
        lines.append(f" {len(idx)};{','.join(str(v) for v in idx)};{end}")
    lines.append("")
    lines.append(" MeshMaterialList {")
    lines.append(f"  {len(MATERIALS)};")
    lines.append(f"  {len(faces)};")
    for i, (_idx, m) in enumerate(faces):
        end = ";" if i == len(faces) - 1 else ","
        lines.append(f"  {m}{end}")
    for name, r, g, b in MATERIALS:
        lines.append(f"  Material {name} {{")
        lines.append(f"   {r:.3f};{g:.3f};{b:.3f};1.000;;")
        lines.append("   0.000;")
        lines.append("   0.000;0.000;0.000;;")
        lines.append("   0.000;0.000;0.000;;")
        lines.append("  }")
    lines.append(" }")
    lines.append("}")
    print("\n".join(lines))


out()
