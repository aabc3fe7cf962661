#!/usr/bin/env python3
"""Writes the game's content: settings, the two scenes, the characters, projectiles, effects and
the gun icons, all from the tables in this file.

    python3 tools/content/generate_content.py [--content DIR]

Run from anywhere; by default it writes into the repository's content/ folder. It rewrites

    content/settings.json
    content/scenes/Menu.json, content/scenes/Main.json
    content/resources/Characters/{Player,Bot}.json
    content/resources/{bullet,Rocket,Sniper}.json
    content/resources/Guns.json, content/resources/Bots.json
    content/resources/Particles/*.json
    content/resources/GunIcons/*.png, content/resources/UI/*.png

and removes stale files in the folders it owns (Characters, Particles, GunIcons, UI). The animator
controllers under resources/Animators and the sounds under resources/Sounds are written by hand and
left alone; the objects here only name the sounds they play.

The output is deterministic: the same script gives byte-identical files, so a diff of the content
shows exactly what an edit here changed. Python 3 standard library only.

Why a script: the two characters share one rig (the weapon holder is reached by a fixed chain of
child indices, so a node added in the wrong place breaks every fighter), the four arenas must keep
every spawn point clear of walls and ramps, and every bot needs a name of its own. Those rules are
checked here, before anything is written; the C++ content check (app/check_content.h) checks the
written files again against what the game's code looks up.
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------------------------
# Shared numbers
# --------------------------------------------------------------------------------------------

LAYER_DEFAULT = 0
LAYER_PROJECTILE = 2
LAYER_BODY = 8
LAYER_DEAD_BODY = 9
LAYER_OBSTACLE = 10
LAYER_FIGHTER_ROOT = 11
LAYER_SENSOR = 12

# Which layers collide (both directions); every pair not listed never meets.
LAYER_COLLISIONS = {
    LAYER_DEFAULT: [LAYER_PROJECTILE, LAYER_FIGHTER_ROOT],
    LAYER_PROJECTILE: [LAYER_DEFAULT, LAYER_BODY, LAYER_DEAD_BODY, LAYER_OBSTACLE],
    LAYER_BODY: [LAYER_PROJECTILE, LAYER_SENSOR],
    LAYER_DEAD_BODY: [LAYER_PROJECTILE],
    LAYER_OBSTACLE: [LAYER_PROJECTILE, LAYER_FIGHTER_ROOT],
    LAYER_FIGHTER_ROOT: [LAYER_DEFAULT, LAYER_OBSTACLE, LAYER_FIGHTER_ROOT],
    LAYER_SENSOR: [LAYER_BODY],
}
# What the flame's particles strike: ground, walls and the fighters' root colliders.
FLAME_LAYERS = [LAYER_DEFAULT, LAYER_OBSTACLE, LAYER_FIGHTER_ROOT]

# The fighter's pivot sits this far above the bottom of its root collider, so its 1-unit ground
# ray starts inside its own collider (never reported) and reaches the floor.
PIVOT_ABOVE_FEET = 0.3
SPAWN_HEIGHT = PIVOT_ABOVE_FEET + 0.02

PLAYER_SPAWN = (0.0, -16.0)
CAMERA_OFFSET = (0.0, 18.0, -12.0)
CAMERA_PITCH = 55.0

ARENA_HALF = 30.0
BOT_GROUP_SIZES = [6, 8, 10, 12]

GUNS = ["Shotgun", "SubmachineGun", "Carabine", "AutomaticRifle", "FlameThrower", "RocketGun"]
FLAME_GUN_LEVEL = 4

# The child indices from a fighter's root to its weapon holder, and the nodes met on the way.
WEAPON_CHAIN = [0, 2, 0, 2, 0, 0, 2, 0, 0, 0, 1]

# --------------------------------------------------------------------------------------------
# JSON helpers
# --------------------------------------------------------------------------------------------


def num(value):
    """Rounds for stable output; whole values are written without a fraction."""
    if isinstance(value, bool) or isinstance(value, int):
        return value
    value = round(float(value), 4)
    if value == 0:
        return 0
    if value == int(value):
        return int(value)
    return value


def vec(*values):
    return [num(v) for v in values]


def rgb(r, g, b, a=None):
    return vec(r, g, b) if a is None else vec(r, g, b, a)


def comp(type_name, **fields):
    result = {"type": type_name}
    for key, value in fields.items():
        result[key] = value
    return result


def sound_emitter(sound, trigger, **fields):
    """Plays a sound of resources/Sounds from its object (engine/audio/sound_emitter.h)."""
    return comp("SoundEmitter", sound=sound, trigger=trigger, **fields)


# The sound each gun's muzzle effect plays when the gun fires it.
GUN_SOUNDS = ["Shotgun", "SubmachineGun", "Carabine", "AutomaticRifle", "FlameThrower",
              "RocketLaunch"]


def obj(name, components=None, children=None, pos=None, rot=None, scale=None, tag=None,
        layer=None, active=None):
    """An object with only the keys that differ from the loader's defaults."""
    result = {"name": name}
    if tag is not None and tag != "Untagged":
        result["tag"] = tag
    if layer is not None and layer != 0:
        result["layer"] = layer
    if active is False:
        result["active"] = False
    if pos is not None and any(abs(v) > 1e-9 for v in pos):
        result["position"] = vec(*pos)
    if rot is not None and any(abs(v) > 1e-9 for v in rot):
        result["rotation"] = vec(*rot)
    if scale is not None and any(abs(v - 1) > 1e-9 for v in scale):
        result["scale"] = vec(*scale)
    if components:
        result["components"] = components
    if children:
        result["children"] = children
    return result


def mesh(name, shape, color, pos=(0, 0, 0), scale=(1, 1, 1), rot=(0, 0, 0), layer=None):
    return obj(name, [comp("MeshRenderer", mesh=shape, color=color)], pos=pos, rot=rot,
               scale=scale, layer=layer)


def render_json(value, indent=0):
    """Pretty JSON that keeps short arrays and objects on one line."""
    compact = json.dumps(value, separators=(", ", ": "), ensure_ascii=False)
    if len(compact) + indent <= 100 or not isinstance(value, (dict, list)) or not value:
        return compact
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + render_json(item, indent + 2) for item in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(key) + ": " + render_json(item, indent + 2)
             for key, item in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


# --------------------------------------------------------------------------------------------
# Deterministic random numbers (a small LCG, so the output never depends on Python's version)
# --------------------------------------------------------------------------------------------


class Lcg:
    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state

    def uniform(self, low, high):
        return low + (high - low) * (self.next() / 0x100000000)

    def shuffled(self, items):
        items = list(items)
        for i in range(len(items) - 1, 0, -1):
            j = self.next() % (i + 1)
            items[i], items[j] = items[j], items[i]
        return items


# --------------------------------------------------------------------------------------------
# PNG writing (RGBA8, no filtering) and a tiny rasteriser
# --------------------------------------------------------------------------------------------


def png_bytes(width, height, pixels):
    """pixels: a bytearray of width * height * 4, rows from the top."""
    def chunk(kind, data):
        body = kind + data
        crc = zlib.crc32(body) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + body + struct.pack(">I", crc)

    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw.extend(pixels[y * stride:(y + 1) * stride])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Canvas2D:
    """A coverage mask per colour layer, composited at the end with a dark outline."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.colors = [[None] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.colors[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                self.colors[y][x] = color

    def circle(self, cx, cy, radius, color):
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.colors[y][x] = color

    def polygon(self, points, color):
        for y in range(self.height):
            for x in range(self.width):
                if inside_polygon(x + 0.5, y + 0.5, points):
                    self.colors[y][x] = color

    def pixels(self, outline=(20, 22, 28, 255)):
        out = bytearray(self.width * self.height * 4)
        for y in range(self.height):
            for x in range(self.width):
                color = self.colors[y][x]
                if color is None:
                    if self.touches_shape(x, y):
                        color = outline
                    else:
                        continue
                i = (y * self.width + x) * 4
                out[i:i + 4] = bytes(color)
        return out

    def touches_shape(self, x, y):
        for dy in (-2, -1, 0, 1, 2):
            for dx in (-2, -1, 0, 1, 2):
                if dx * dx + dy * dy > 5:
                    continue
                nx, ny = x + dx, y + dy
                if 0 <= nx < self.width and 0 <= ny < self.height and self.colors[ny][nx]:
                    return True
        return False


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def shade(color, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in color[:3]) + (255,)


def to_byte_color(color):
    return tuple(int(round(c * 255)) for c in color[:3]) + (255,)


# --------------------------------------------------------------------------------------------
# Guns: their colours, models and icons
# --------------------------------------------------------------------------------------------

STEEL = rgb(0.3, 0.32, 0.36)
DARK_STEEL = rgb(0.16, 0.17, 0.2)

GUN_COLORS = {
    "Shotgun": rgb(0.58, 0.36, 0.2),
    "SubmachineGun": rgb(0.95, 0.55, 0.15),
    "Carabine": rgb(0.42, 0.52, 0.26),
    "AutomaticRifle": rgb(0.78, 0.7, 0.5),
    "FlameThrower": rgb(0.85, 0.16, 0.1),
    "RocketGun": rgb(0.3, 0.46, 0.3),
}


def muzzle_flash(z, sound, big=False):
    """The burst each shot shows at the barrel's end; the gun plays it, and with it its sound."""
    return obj("MuzzleFlash", [sound_emitter(sound, "ParticlePlay"), comp(
        "ParticleSystem", duration=0.12, looping=False, playOnAwake=False,
        startLifetime=vec(0.05, 0.12), startSpeed=vec(2, 5) if not big else vec(3, 7),
        startSize=vec(0.15, 0.35) if not big else vec(0.4, 0.8),
        startColor={"min": rgb(1, 0.85, 0.4), "max": rgb(1, 1, 0.8)},
        sizeOverLifetime=[[0, 1], [1, 0.3]],
        emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 14 if big else 8}]},
        shape={"type": "Cone", "angle": 25, "radius": 0.02}, simulationSpace="Local",
        maxParticles=40)], pos=(0, 0, z))


def flame(z):
    """The flame thrower's fire: its particles strike ground, walls and fighters' roots, and the
    trigger on this object turns strikes on a fighter into damage."""
    glow = obj("FlameGlow", [comp(
        "ParticleSystem", duration=0.8, looping=False, playOnAwake=False,
        startLifetime=vec(0.25, 0.4), startSpeed=vec(10, 13), startSize=vec(0.2, 0.45),
        startColor={"min": rgb(1, 0.9, 0.3), "max": rgb(1, 0.6, 0.1)},
        sizeOverLifetime=[[0, 0.6], [1, 1.8]],
        colorOverLifetime=[{"time": 0, "color": rgb(1, 0.95, 0.5, 1)},
                           {"time": 1, "color": rgb(0.9, 0.2, 0.05, 0)}],
        emission={"rateOverTime": 60}, shape={"type": "Cone", "angle": 10, "radius": 0.05},
        simulationSpace="World", maxParticles=80)])
    return obj("Flame", [
        sound_emitter(GUN_SOUNDS[FLAME_GUN_LEVEL], "ParticlePlay"),
        comp("ParticleSystem", duration=0.8, looping=False, playOnAwake=False,
             startLifetime=vec(0.5, 0.65), startSpeed=vec(14, 16), startSize=vec(0.4, 0.7),
             startColor={"min": rgb(1, 0.7, 0.2), "max": rgb(1, 0.4, 0.05)},
             sizeOverLifetime=[[0, 0.5], [1, 2.4]],
             colorOverLifetime=[{"time": 0, "color": rgb(1, 0.8, 0.3, 1)},
                                {"time": 0.6, "color": rgb(0.95, 0.3, 0.05, 0.8)},
                                {"time": 1, "color": rgb(0.3, 0.1, 0.05, 0)}],
             emission={"rateOverTime": 24}, shape={"type": "Cone", "angle": 12, "radius": 0.05},
             simulationSpace="World", maxParticles=60,
             collision={"enabled": True, "layers": FLAME_LAYERS, "dampen": 0.5, "bounce": 0.1,
                        "lifetimeLoss": 1, "radiusScale": 0.6, "sendCollisionMessages": True}),
        comp("ParticleTrigger")], children=[glow], pos=(0, 0, z))


def gun_model(level):
    """A model made of primitives along +z, grip at the origin; child 0 is its muzzle effect."""
    name = GUNS[level]
    main = GUN_COLORS[name]
    parts = []
    if name == "Shotgun":
        first = muzzle_flash(0.85, GUN_SOUNDS[level])
        parts = [mesh("Barrel", "cylinder", DARK_STEEL, (0, 0.05, 0.45), (0.09, 0.4, 0.09), (90, 0, 0)),
                 mesh("Pump", "box", main, (0, -0.02, 0.5), (0.12, 0.1, 0.25)),
                 mesh("Stock", "box", main, (0, -0.02, -0.15), (0.12, 0.16, 0.4))]
    elif name == "SubmachineGun":
        first = muzzle_flash(0.55, GUN_SOUNDS[level])
        parts = [mesh("Body", "box", DARK_STEEL, (0, 0, 0.2), (0.12, 0.16, 0.45)),
                 mesh("Barrel", "cylinder", STEEL, (0, 0.03, 0.48), (0.06, 0.08, 0.06), (90, 0, 0)),
                 mesh("Magazine", "box", main, (0, -0.16, 0.22), (0.08, 0.22, 0.1))]
    elif name == "Carabine":
        first = muzzle_flash(1.0, GUN_SOUNDS[level])
        parts = [mesh("Barrel", "cylinder", DARK_STEEL, (0, 0.04, 0.55), (0.06, 0.45, 0.06), (90, 0, 0)),
                 mesh("Body", "box", main, (0, 0, 0.1), (0.12, 0.14, 0.5)),
                 mesh("Scope", "cylinder", STEEL, (0, 0.14, 0.15), (0.07, 0.15, 0.07), (90, 0, 0)),
                 mesh("Stock", "box", main, (0, -0.03, -0.25), (0.1, 0.16, 0.3))]
    elif name == "AutomaticRifle":
        first = muzzle_flash(0.95, GUN_SOUNDS[level])
        parts = [mesh("Body", "box", DARK_STEEL, (0, 0, 0.2), (0.13, 0.17, 0.6)),
                 mesh("Barrel", "cylinder", STEEL, (0, 0.03, 0.7), (0.06, 0.22, 0.06), (90, 0, 0)),
                 mesh("Magazine", "box", main, (0, -0.18, 0.28), (0.09, 0.26, 0.12), (15, 0, 0)),
                 mesh("Stock", "box", main, (0, -0.02, -0.22), (0.11, 0.15, 0.28))]
    elif name == "FlameThrower":
        first = flame(0.9)
        parts = [mesh("Tank", "cylinder", main, (0, 0.05, 0.05), (0.2, 0.25, 0.2), (90, 0, 0)),
                 mesh("Nozzle", "cylinder", DARK_STEEL, (0, 0.05, 0.55), (0.08, 0.28, 0.08), (90, 0, 0)),
                 mesh("Tip", "cone", rgb(1, 0.8, 0.2), (0, 0.05, 0.85), (0.12, 0.1, 0.12), (90, 0, 0))]
    else:  # RocketGun
        first = muzzle_flash(1.0, GUN_SOUNDS[level], big=True)
        parts = [mesh("Tube", "cylinder", main, (0, 0.1, 0.35), (0.22, 0.6, 0.22), (90, 0, 0)),
                 mesh("Warhead", "cone", rgb(0.85, 0.15, 0.1), (0, 0.1, 0.98), (0.2, 0.1, 0.2), (90, 0, 0)),
                 mesh("Grip", "box", DARK_STEEL, (0, -0.1, 0.1), (0.08, 0.2, 0.1))]
    # Only the shotgun shows at the start; equipping a gun shows its model and hides the last one.
    return obj(name, children=[first] + parts, active=(level == 0))


def draw_gun_icon(level):
    """A 128 x 64 silhouette of the gun, pointing right, in the model's colours."""
    c = Canvas2D(128, 64)
    draw_gun_shapes(c, GUNS[level])
    return png_bytes(c.width, c.height, c.pixels())


def draw_gun_shapes(c, name):
    """The gun's shapes on a canvas of 128 x 64 units (the web icons draw them larger)."""
    main = to_byte_color(GUN_COLORS[name])
    steel = to_byte_color(DARK_STEEL)
    light = shade(main, 1.25)
    if name == "Shotgun":
        c.rect(46, 24, 120, 31, steel)
        c.rect(70, 32, 100, 38, main)
        c.polygon([(10, 28), (50, 24), (50, 38), (30, 38), (14, 46), (8, 40)], main)
        c.rect(50, 32, 58, 44, steel)
    elif name == "SubmachineGun":
        c.rect(34, 20, 92, 36, steel)
        c.rect(92, 25, 112, 31, steel)
        c.rect(58, 36, 68, 58, main)
        c.rect(38, 36, 46, 50, steel)
        c.rect(20, 24, 34, 30, main)
    elif name == "Carabine":
        c.rect(60, 26, 122, 31, steel)
        c.polygon([(6, 26), (64, 24), (64, 36), (34, 36), (12, 44), (6, 40)], main)
        c.rect(40, 14, 72, 21, steel)
        c.rect(50, 21, 54, 24, steel)
        c.rect(44, 36, 50, 46, steel)
    elif name == "AutomaticRifle":
        c.rect(32, 22, 96, 36, steel)
        c.rect(96, 26, 124, 31, steel)
        c.polygon([(60, 36), (72, 36), (78, 58), (66, 58)], main)
        c.polygon([(6, 24), (32, 24), (32, 36), (10, 42)], main)
        c.rect(40, 36, 47, 48, steel)
        c.rect(60, 16, 72, 22, light)
    elif name == "FlameThrower":
        c.circle(30, 32, 18, main)
        c.rect(44, 26, 104, 34, steel)
        c.polygon([(104, 22), (124, 16), (124, 44), (104, 38)], to_byte_color(rgb(1, 0.8, 0.2)))
        c.rect(56, 34, 64, 48, steel)
    else:  # RocketGun
        c.rect(14, 20, 104, 36, main)
        c.polygon([(104, 18), (124, 28), (104, 38)], to_byte_color(rgb(0.85, 0.15, 0.1)))
        c.rect(8, 18, 16, 38, steel)
        c.rect(50, 36, 58, 50, steel)
        c.rect(70, 36, 78, 46, steel)


def draw_edge_arrow():
    """A 64 x 64 arrowhead pointing right (+x), for the HUD's arrows at the screen's edge."""
    c = Canvas2D(64, 64)
    c.polygon([(8, 8), (58, 32), (8, 56), (20, 32)], (255, 214, 60, 255))
    return png_bytes(c.width, c.height, c.pixels())


def draw_range_fan():
    """The range indicator: a soft white box with a brighter edge; the sprite renderer tints it
    and the indicator's material fills it from the fighter outwards ("_TextScaller")."""
    size = 128
    pixels = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            alpha = 200 if edge < 4 else 60 + int(40 * (y / size))
            i = (y * size + x) * 4
            pixels[i:i + 4] = bytes((255, 255, 255, alpha))
    return png_bytes(size, size, pixels)


# --------------------------------------------------------------------------------------------
# Characters
# --------------------------------------------------------------------------------------------

PLAYER_LOOK = {
    "shirt": rgb(0.2, 0.45, 0.92), "pants": rgb(0.12, 0.16, 0.35), "skin": rgb(0.96, 0.8, 0.65),
    "shoes": rgb(0.95, 0.95, 0.97), "hair": rgb(0.25, 0.15, 0.08), "hp": rgb(0.2, 0.85, 0.3),
    "range": rgb(0.4, 0.8, 1.0, 0.55),
}
BOT_LOOK = {
    "shirt": rgb(0.82, 0.22, 0.18), "pants": rgb(0.22, 0.22, 0.24), "skin": rgb(0.85, 0.68, 0.52),
    "shoes": rgb(0.1, 0.1, 0.1), "hair": rgb(0.1, 0.1, 0.1), "hp": rgb(0.92, 0.2, 0.15),
    "range": rgb(1.0, 0.45, 0.3, 0.55),
}
# Bots wear one of these shirts (all warm, so none is mistaken for the player's blue).
BOT_SHIRTS = [rgb(0.82, 0.22, 0.18), rgb(0.9, 0.5, 0.12), rgb(0.62, 0.2, 0.55),
              rgb(0.85, 0.75, 0.15), rgb(0.55, 0.3, 0.15), rgb(0.9, 0.35, 0.45)]
# The bot template's shirt pieces, recoloured per placement.
_SPINE1 = "EnemyMain/Armature/Hips/Spine/Spine1"
SHIRT_PATHS = [_SPINE1 + "/Mesh_Torso", _SPINE1 + "/Chest/Mesh_Chest",
               _SPINE1 + "/Chest/Shoulder_R/UpperArm_R/Mesh_UpperArm_R",
               _SPINE1 + "/Chest/Shoulder_L/UpperArm_L/Mesh_UpperArm_L"]

ROOT_CAPSULE = {"center": vec(0, 1.1 - PIVOT_ABOVE_FEET, 0), "height": 2.2, "radius": 0.5}
BODY_CAPSULE = {"center": vec(0, 0.8, 0), "height": 2.0, "radius": 0.4}


def rig(look):
    """Armature with the weapon holder at the fixed child chain. Bones carry no scale, so every
    mesh hangs on a child of its own after the bones that the chain walks through."""
    skin, shirt, pants, shoes = look["skin"], look["shirt"], look["pants"], look["shoes"]

    def leg(side, x):
        return obj("UpLeg_" + side, children=[
            obj("Leg_" + side, children=[
                mesh("Mesh_Shoe_" + side, "box", shoes, (0, -0.42, 0.06), (0.2, 0.12, 0.3)),
            ], pos=(0, -0.45, 0)),
            mesh("Mesh_Leg_" + side, "capsule", pants, (0, -0.42, 0), (0.22, 0.44, 0.22)),
        ], pos=(x, 0, 0))

    weapon_group = obj("WeaponGroup", children=[gun_model(i) for i in range(len(GUNS))],
                       pos=(-0.1, 0, 0.05))
    hand_r = obj("Hand_R", children=[
        mesh("Mesh_Hand_R", "sphere", skin, (0, 0, 0), (0.14, 0.14, 0.14)), weapon_group],
        pos=(0, -0.02, 0.3))
    forearm_r = obj("ForeArm_R", children=[
        hand_r, mesh("Mesh_ForeArm_R", "capsule", skin, (0, -0.01, 0.15), (0.12, 0.16, 0.12), (90, 0, 0))],
        pos=(0, -0.2, 0.3))
    upperarm_r = obj("UpperArm_R", children=[
        forearm_r, mesh("Mesh_UpperArm_R", "capsule", shirt, (0, -0.1, 0.15), (0.15, 0.19, 0.15), (-56, 0, 0))],
        pos=(0.05, 0, 0))
    shoulder_r = obj("Shoulder_R", children=[upperarm_r], pos=(0.3, 0.15, 0))
    shoulder_l = obj("Shoulder_L", children=[
        obj("UpperArm_L", children=[
            obj("ForeArm_L", children=[
                obj("Hand_L", children=[
                    mesh("Mesh_Hand_L", "sphere", skin, (0, 0, 0), (0.13, 0.13, 0.13))],
                    pos=(0.2, 0, 0.3)),
                mesh("Mesh_ForeArm_L", "capsule", skin, (0.1, 0, 0.15), (0.12, 0.18, 0.12), (90, 34, 0))],
                pos=(0, -0.22, 0.3)),
            mesh("Mesh_UpperArm_L", "capsule", shirt, (0, -0.11, 0.15), (0.15, 0.19, 0.15), (-56, 0, 0))],
            pos=(-0.05, 0, 0))], pos=(-0.3, 0.15, 0))
    head_children = [mesh("Mesh_Head", "sphere", skin, (0, 0, 0), (0.42, 0.44, 0.42)),
                     mesh("Mesh_Eyes", "box", rgb(0.1, 0.1, 0.12), (0, 0.04, 0.19), (0.26, 0.06, 0.06))]
    if look is BOT_LOOK:
        head_children.append(mesh("Mesh_Helmet", "sphere", DARK_STEEL, (0, 0.09, -0.02), (0.46, 0.32, 0.46)))
    else:
        head_children.append(mesh("Mesh_Hair", "sphere", look["hair"], (0, 0.1, -0.04), (0.44, 0.3, 0.44)))
    neck = obj("Neck", children=[obj("Head", children=head_children, pos=(0, 0.22, 0))], pos=(0, 0.3, 0))
    chest = obj("Chest", children=[neck, shoulder_l, shoulder_r,
                                   mesh("Mesh_Chest", "box", shirt, (0, 0.08, 0), (0.62, 0.3, 0.34))],
                pos=(0, 0.25, 0))
    spine1 = obj("Spine1", children=[chest, mesh("Mesh_Torso", "box", shirt, (0, 0.05, 0), (0.55, 0.5, 0.3))],
                 pos=(0, 0.2, 0))
    spine = obj("Spine", children=[spine1], pos=(0, 0.1, 0))
    hips = obj("Hips", children=[leg("L", -0.15), leg("R", 0.15), spine,
                                 mesh("Mesh_Hips", "box", pants, (0, 0, 0), (0.5, 0.25, 0.28))],
               pos=(0, 0.65, 0))
    return obj("Armature", children=[hips])


def range_indicator(look):
    """Scaled per gun (80, 50, 85 for the shotgun): one unit of its space is a tenth of a world
    unit along each axis at that scale, so its children are authored at a tenth."""
    feet = -(PIVOT_ABOVE_FEET - 0.03) / 50.0
    marker = obj("RangeMarker", [comp("SpriteRenderer", sprite="UI/RangeFan", color=look["range"],
                                      pixelsPerUnit=128, floats={"_TextScaller": 0})],
                 pos=(0, feet, 0.05), rot=(90, 0, 0), scale=(0.1, 0.1, 0.1))
    # The sensor lies under the indicator, so hiding the indicator at each shot and showing it
    # again reports whoever is still inside (the fighter keeps firing while a target stays).
    sensor = obj("Sensor", [comp("BoxCollider", isTrigger=True, size=vec(1, 1, 1)),
                            comp("EnemyLocator")],
                 pos=(0, 0, 0.05), scale=(0.1, 0.1, 0.1), layer=LAYER_SENSOR)
    return obj("Range", children=[marker, sensor], scale=(80, 50, 85))


def health_bar(label, fill):
    """Root -> HpCanvas -> HpBar: the match manager binds the bar to the fighter two levels up,
    then moves it under "HP"; the bar carries a canvas of its own so it still draws there."""
    width = 220
    bar = obj("HpBar", [
        comp("HpViewer"),
        comp("Canvas", renderMode="WorldSpace", worldUnitsPerPixel=0.01),
        comp("RectLayout", sizeDelta=vec(width, 70)),
    ], children=[
        obj("NickName", [comp("Text", text=label, fontSize=36, horizontalAlign="Center",
                              verticalAlign="Bottom", color=rgb(1, 1, 1),
                              outlineColor=rgb(0, 0, 0, 1), outlineWidth=5.5),
                         comp("RectLayout", anchorMin=vec(0, 0.5), anchorMax=vec(1, 1),
                              sizeDelta=vec(0, 0))]),
        obj("Image_HpBack", [comp("Image", color=rgb(0.08, 0.08, 0.1, 0.85), raycastTarget=False),
                             comp("RectLayout", anchorMin=vec(0, 0), anchorMax=vec(0, 0),
                                  pivot=vec(0, 0), sizeDelta=vec(width, 28))]),
        obj("Image_HpCur", [comp("Image", color=fill, raycastTarget=False),
                            comp("RectLayout", anchorMin=vec(0, 0), anchorMax=vec(0, 0),
                                 pivot=vec(0, 0), sizeDelta=vec(width, 28))]),
    ])
    return obj("HpCanvas", [comp("Canvas", renderMode="WorldSpace", worldUnitsPerPixel=0.01),
                            comp("RectLayout", sizeDelta=vec(width, 70))],
               children=[bar], pos=(0, 2.6, 0))


def boost_trail(side, x):
    return obj("BoostTrail_" + side, [
        comp("ParticleSystem", duration=1, looping=True, playOnAwake=False,
             startLifetime=vec(0.25, 0.4), startSpeed=vec(1, 2.5), startSize=vec(0.2, 0.4),
             startColor={"min": rgb(0.4, 0.9, 1), "max": rgb(0.8, 1, 1)},
             sizeOverLifetime=[[0, 1], [1, 0]],
             emission={"rateOverTime": 40}, shape={"type": "Cone", "angle": 15, "radius": 0.1},
             simulationSpace="World", maxParticles=60),
        comp("BoostParticle")], pos=(x, -0.2, -0.3), rot=(0, 180, 0))


def fighter(root_name, main_name, tag, fighter_type, look, label, extra_children=()):
    main = obj(main_name, [comp("CapsuleCollider", **BODY_CAPSULE)], children=[
        obj("SpawnBullet", pos=(0.2, 1.15, 1.1)),
        range_indicator(look),
        rig(look),
    ], tag=tag, layer=LAYER_BODY)
    return obj(root_name, [
        comp(fighter_type),
        comp("Rigidbody", mass=1, drag=0, useGravity=True),
        comp("CapsuleCollider", **ROOT_CAPSULE),
        comp("Animator", controller="Animators/Fighter"),
    ], children=[main, health_bar(label, look["hp"])] + list(extra_children),
        layer=LAYER_FIGHTER_ROOT)


def player_template():
    return fighter("Player", "PlayerMain", "Player", "Player", PLAYER_LOOK, "Player",
                   [boost_trail("L", -0.2), boost_trail("R", 0.2)])


def bot_template():
    return fighter("Bot", "EnemyMain", "Enemy", "Enemy", BOT_LOOK, "Bot")


def child_by_chain(node, chain):
    for index in chain:
        node = node["children"][index]
    return node


def check_character(template, main_name):
    holder = child_by_chain(template, WEAPON_CHAIN)
    assert holder["name"] == "WeaponGroup", holder["name"]
    assert [g["name"] for g in holder["children"]] == GUNS
    assert template["children"][0]["name"] == main_name
    # The flame must start outside the holder's root collider, or it would burn its holder.
    z = sum(child_by_chain(template, WEAPON_CHAIN[:i + 1]).get("position", [0, 0, 0])[2]
            for i in range(len(WEAPON_CHAIN)))
    flame_z = z + holder["children"][FLAME_GUN_LEVEL]["children"][0]["position"][2]
    assert flame_z > ROOT_CAPSULE["radius"] + 0.3, flame_z


# --------------------------------------------------------------------------------------------
# Projectiles and effects
# --------------------------------------------------------------------------------------------


def bullet_template():
    return obj("bullet", [
        comp("Bullet"),
        comp("Rigidbody", mass=0.05, useGravity=False, isFast=True),
        comp("SphereCollider", radius=0.1),
        # The bullet's first strike on a wall or the floor.
        sound_emitter("HitWall", "Contact", contactTag="Untagged", maxPlays=1),
    ], children=[
        mesh("Tracer", "capsule", rgb(1, 0.85, 0.3), scale=(0.12, 0.2, 0.12), rot=(90, 0, 0),
             layer=LAYER_PROJECTILE),
    ], layer=LAYER_PROJECTILE)


def rocket_template():
    trail = obj("Trail", [comp(
        "ParticleSystem", duration=1, looping=True, playOnAwake=True,
        startLifetime=vec(0.3, 0.5), startSpeed=vec(0.5, 1.5), startSize=vec(0.25, 0.45),
        startColor={"min": rgb(0.7, 0.7, 0.7), "max": rgb(0.95, 0.95, 0.95)},
        sizeOverLifetime=[[0, 0.6], [1, 1.6]],
        colorOverLifetime=[{"time": 0, "color": rgb(1, 0.8, 0.4, 0.9)},
                           {"time": 1, "color": rgb(0.6, 0.6, 0.6, 0)}],
        emission={"rateOverTime": 50}, shape={"type": "Cone", "angle": 10, "radius": 0.05},
        simulationSpace="World", maxParticles=60)], pos=(0, 0, -0.4), rot=(0, 180, 0),
        layer=LAYER_PROJECTILE)
    return obj("Rocket", [
        comp("RocketBullet"),
        comp("Rigidbody", mass=0.2, useGravity=False, isFast=True),
        comp("SphereCollider", radius=0.25),
    ], children=[
        mesh("Body", "cylinder", rgb(0.35, 0.45, 0.35), (0, 0, 0), (0.18, 0.3, 0.18), (90, 0, 0),
             layer=LAYER_PROJECTILE),
        mesh("Warhead", "cone", rgb(0.85, 0.15, 0.1), (0, 0, 0.38), (0.18, 0.08, 0.18), (90, 0, 0),
             layer=LAYER_PROJECTILE),
        mesh("Fins", "box", DARK_STEEL, (0, 0, -0.25), (0.4, 0.04, 0.12), layer=LAYER_PROJECTILE),
        trail,
    ], layer=LAYER_PROJECTILE)


def effect(name, stop_action, burst, lifetime, speed, size, colors, shape, gravity=0.0,
           duration=0.5, children=None, fade=None, rate=0, sound=None):
    color_min, color_max = colors
    system = comp(
        "ParticleSystem", duration=duration, looping=False, playOnAwake=True,
        startLifetime=vec(*lifetime), startSpeed=vec(*speed), startSize=vec(*size),
        startColor={"min": color_min, "max": color_max},
        sizeOverLifetime=[[0, 1], [1, 0.2]], gravityModifier=num(gravity),
        emission={"rateOverTime": rate, "bursts": [{"time": 0, "count": burst}] if burst else []},
        shape=shape, simulationSpace="World", maxParticles=400, stopAction=stop_action)
    if fade is not None:
        system["colorOverLifetime"] = fade
    sounds = [sound_emitter(sound, "Start")] if sound else []
    return obj(name, sounds + [system], children=children)


def fade_to(color_from, color_to):
    return [{"time": 0, "color": color_from}, {"time": 1, "color": color_to}]


def effect_templates():
    sphere = {"type": "Sphere", "radius": 0.4}
    # Children end before their root does, so removing the root cuts nothing short.
    smoke = lambda lifetime: obj("Smoke", [comp(
        "ParticleSystem", duration=0.3, looping=False, playOnAwake=True,
        startLifetime=vec(*lifetime), startSpeed=vec(0.5, 2), startSize=vec(1, 2),
        startColor={"min": rgb(0.3, 0.3, 0.3), "max": rgb(0.55, 0.55, 0.55)},
        sizeOverLifetime=[[0, 0.6], [1, 1.5]],
        colorOverLifetime=fade_to(rgb(0.5, 0.5, 0.5, 0.8), rgb(0.4, 0.4, 0.4, 0)),
        emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]},
        shape={"type": "Sphere", "radius": 0.8}, gravityModifier=-0.05, simulationSpace="World",
        maxParticles=40)])
    return {
        "RocketExplosion": effect(
            "RocketExplosion", "Remove", 60, (0.5, 1.0), (5, 11), (0.6, 1.6),
            (rgb(1, 0.55, 0.1), rgb(1, 0.9, 0.35)), {"type": "Sphere", "radius": 0.6},
            fade=fade_to(rgb(1, 0.8, 0.3, 1), rgb(0.4, 0.1, 0.05, 0)), children=[smoke((0.5, 0.9))],
            sound="RocketBlast"),
        "BoomParticle": effect(
            "BoomParticle", "Remove", 40, (0.4, 0.8), (4, 8), (0.5, 1.2),
            (rgb(1, 0.8, 0.2), rgb(1, 1, 0.6)), sphere,
            fade=fade_to(rgb(1, 1, 0.6, 1), rgb(1, 0.4, 0.1, 0)), children=[smoke((0.4, 0.7))]),
        "HitParticle": effect(
            "HitParticle", "Remove", 14, (0.2, 0.4), (3, 6), (0.12, 0.25),
            (rgb(0.9, 0.1, 0.1), rgb(1, 0.4, 0.3)), {"type": "Sphere", "radius": 0.15}, gravity=0.6,
            duration=0.2),
        "deathParticle": effect(
            "deathParticle", "Remove", 36, (0.7, 1.2), (2, 5), (0.3, 0.7),
            (rgb(0.55, 0.2, 0.75), rgb(0.95, 0.9, 1)), {"type": "Sphere", "radius": 0.5},
            gravity=-0.15, fade=fade_to(rgb(1, 1, 1, 1), rgb(0.5, 0.2, 0.7, 0))),
        "SmokePuff": effect(
            "SmokePuff", "Disable", 6, (0.3, 0.5), (0.3, 1), (0.2, 0.45),
            (rgb(0.6, 0.6, 0.6), rgb(0.85, 0.85, 0.85)), {"type": "Sphere", "radius": 0.1},
            duration=0.2, fade=fade_to(rgb(0.8, 0.8, 0.8, 0.8), rgb(0.8, 0.8, 0.8, 0))),
        "Confetti": obj("Confetti", [comp(
            "ParticleSystem", duration=2.0, looping=False, playOnAwake=True,
            startLifetime=vec(1.5, 2.5), startSpeed=vec(5, 9), startSize=vec(0.08, 0.18),
            startColor={"min": rgb(0.2, 0.3, 0.9), "max": rgb(1, 0.9, 0.2)},
            gravityModifier=0.35, emission={"rateOverTime": 90, "bursts": [{"time": 0, "count": 60}]},
            shape={"type": "Cone", "angle": 40, "radius": 1.5}, simulationSpace="World",
            maxParticles=500, stopAction="Remove")], rot=(-90, 0, 0)),
        "Resurrection": effect(
            "Resurrection", "Remove", 0, (0.6, 1.0), (2, 4), (0.2, 0.4),
            (rgb(0.9, 0.95, 0.4), rgb(1, 1, 1)), {"type": "Cone", "angle": 20, "radius": 0.7},
            gravity=-0.3, duration=0.8, rate=60, fade=fade_to(rgb(1, 1, 0.8, 1), rgb(1, 0.9, 0.3, 0))),
    }


# --------------------------------------------------------------------------------------------
# Arenas
# --------------------------------------------------------------------------------------------

DIRECTIONS = {"N": 0, "E": 90, "S": 180, "W": 270}


def rotate_y(x, z, yaw_degrees):
    a = math.radians(yaw_degrees)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


class Footprint:
    """An axis-aligned box on the floor that a piece occupies, for spawn and overlap checks."""

    def __init__(self, name, x0, z0, x1, z1, group):
        self.name, self.group = name, group
        self.x0, self.z0, self.x1, self.z1 = min(x0, x1), min(z0, z1), max(x0, x1), max(z0, z1)

    def distance(self, x, z):
        dx = max(self.x0 - x, 0, x - self.x1)
        dz = max(self.z0 - z, 0, z - self.z1)
        return math.hypot(dx, dz)

    def overlaps(self, other):
        return (self.x0 < other.x1 and other.x0 < self.x1 and
                self.z0 < other.z1 and other.z0 < self.z1)


def rect_footprint(name, x, z, sx, sz, yaw, group):
    corners = [rotate_y(cx, cz, yaw) for cx in (-sx / 2, sx / 2) for cz in (-sz / 2, sz / 2)]
    xs = [x + c[0] for c in corners]
    zs = [z + c[1] for c in corners]
    return Footprint(name, min(xs), min(zs), max(xs), max(zs), group)


class Arena:
    def __init__(self, name, colors):
        self.name = name
        self.colors = colors
        self.objects = []
        self.footprints = []
        self.counter = {}

    def solid_box(self, name, color, pos, scale, rot=(0, 0, 0), layer=None, tag=None):
        self.objects.append(obj(name, [comp("MeshRenderer", mesh="box", color=color),
                                       comp("BoxCollider")],
                                pos=pos, rot=rot, scale=scale, layer=layer, tag=tag))

    def unique(self, base):
        self.counter[base] = self.counter.get(base, 0) + 1
        return "%s_%d" % (base, self.counter[base])

    def wall(self, x, z, sx, sz, height=3.0, yaw=0.0, color=None):
        name = self.unique("Wall")
        self.solid_box(name, color or self.colors["wall"], (x, height / 2, z), (sx, height, sz),
                       (0, yaw, 0), LAYER_OBSTACLE)
        self.footprints.append(rect_footprint(name, x, z, sx, sz, yaw, name))

    def ramp(self, x, z, direction, width, run, height, group=None, backstop=True):
        """A slope of `run` horizontal units climbing `height`, its low edge centred on (x, z),
        rising towards `direction`. A jump ramp gets a backstop on the obstacle layer behind its
        high end, so bots see it and nothing walks into the slope's steep back face."""
        angle = math.degrees(math.atan2(height, run))
        assert 10 <= angle <= 20, "%s: ramp of %.1f degrees" % (self.name, angle)
        yaw = DIRECTIONS[direction]
        name = self.unique("Ramp")
        group = group or name
        theta = math.radians(angle)
        thickness = 3.0
        extra = 0.3  # buried below the floor at the low end
        length = math.hypot(run, height) + extra
        # Top surface midpoint, moved back along the slope by half the buried extra.
        top_y = height / 2 - math.sin(theta) * extra / 2
        top_z = run / 2 - math.cos(theta) * extra / 2
        cy = top_y - math.cos(theta) * thickness / 2
        cz = top_z + math.sin(theta) * thickness / 2
        ox, oz = rotate_y(0, cz, yaw)
        self.solid_box(name, self.colors["ramp"], (x + ox, cy - 0.01, z + oz),
                       (width, thickness, length), (-angle, yaw, 0))
        mx, mz = self.along(x, z, yaw, run / 2)
        self.footprints.append(rect_footprint(name, mx, mz, width, run, yaw, group))
        if backstop:
            stop = self.unique("RampBack")
            bx, bz = self.along(x, z, yaw, run + 0.5)
            self.solid_box(stop, self.colors["support"], (bx, (height - 0.05) / 2, bz),
                           (width, height - 0.05, 1.0), (0, yaw, 0), LAYER_OBSTACLE)
            self.footprints.append(rect_footprint(stop, bx, bz, width, 1.0, yaw, group))

    @staticmethod
    def along(x, z, yaw, distance):
        dx, dz = rotate_y(0, distance, yaw)
        return x + dx, z + dz

    def platform(self, x, z, sx, sz, height, ramps, run, ramp_width):
        """A raised level top tagged "Ramp" (it keeps a boost going) on a support block that bots
        see as an obstacle, with ramps climbing to it from the given sides."""
        name = self.unique("Platform")
        slab = 0.3
        self.solid_box(name + "_Base", self.colors["support"], (x, (height - slab) / 2, z),
                       (sx, height - slab, sz), layer=LAYER_OBSTACLE)
        self.solid_box(name + "_Top", self.colors["top"], (x, height - slab / 2, z), (sx, slab, sz),
                       tag="Ramp")
        self.footprints.append(rect_footprint(name, x, z, sx, sz, 0, name))
        for side in ramps:
            if side == "S":
                self.ramp(x, z - sz / 2 - run, "N", ramp_width, run, height, name, backstop=False)
            elif side == "N":
                self.ramp(x, z + sz / 2 + run, "S", ramp_width, run, height, name, backstop=False)
            elif side == "W":
                self.ramp(x - sx / 2 - run, z, "E", ramp_width, run, height, name, backstop=False)
            else:
                self.ramp(x + sx / 2 + run, z, "W", ramp_width, run, height, name, backstop=False)

    def pillar(self, x, z, size=2.0, height=4.0):
        self.wall(x, z, size, size, height, color=self.colors.get("pillar"))

    def build(self, level, active=False):
        self.check()
        half = ARENA_HALF
        floor = obj("Floor", [comp("MeshRenderer", mesh="box", color=self.colors["floor"]),
                              comp("BoxCollider")],
                    pos=(0, -0.5, 0), scale=(2 * half + 4, 1, 2 * half + 4))
        decor = [mesh("Centre", "cylinder", self.colors["mark"], (0, 0.005, 0), (7, 0.005, 7))]
        for i, (x, z, sx, sz) in enumerate([(0, half, 2 * half, 0.4), (0, -half, 2 * half, 0.4),
                                            (half, 0, 0.4, 2 * half), (-half, 0, 0.4, 2 * half)]):
            decor.append(mesh("EdgeLine_%d" % (i + 1), "box", self.colors["mark"], (x, 0.01, z), (sx, 0.02, sz)))
        zones = []
        for x, z, sx, sz in [(0, half + 1, 2 * half + 4, 2), (0, -half - 1, 2 * half + 4, 2),
                             (half + 1, 0, 2, 2 * half + 4), (-half - 1, 0, 2, 2 * half + 4)]:
            zones.append(obj("InvisibleZone", [comp("BoxCollider")], pos=(x, 4, z),
                             scale=(sx, 10, sz), layer=LAYER_OBSTACLE))
        children = [floor] + decor + self.objects + zones
        return obj("Arena_L%d_%s" % (level, self.name), children=children, active=active)

    def check(self):
        for i, a in enumerate(self.footprints):
            inside = all(-ARENA_HALF <= v <= ARENA_HALF for v in (a.x0, a.x1, a.z0, a.z1))
            assert inside, "%s: %s leaves the arena" % (self.name, a.name)
            for b in self.footprints[i + 1:]:
                if a.group != b.group:
                    assert not a.overlaps(b), "%s: %s overlaps %s" % (self.name, a.name, b.name)
        clear = min(f.distance(*PLAYER_SPAWN) for f in self.footprints)
        assert clear >= 3, "%s: the player's spawn is %.1f from a piece" % (self.name, clear)

    def spawn_points(self, count, seed):
        candidates = []
        for gx in range(-26, 27, 4):
            for gz in range(-26, 27, 4):
                if math.hypot(gx - PLAYER_SPAWN[0], gz - PLAYER_SPAWN[1]) < 10:
                    continue
                if all(f.distance(gx, gz) >= 2.5 for f in self.footprints):
                    candidates.append((gx, gz))
        random = Lcg(seed)
        chosen = []
        for x, z in random.shuffled(candidates):
            if all(math.hypot(x - cx, z - cz) >= 6 for cx, cz, _ in chosen):
                chosen.append((x, z, int(random.uniform(0, 360))))
            if len(chosen) == count:
                return chosen
        raise AssertionError("%s: room for only %d of %d bots" % (self.name, len(chosen), count))


def arenas():
    meadow = Arena("Meadow", {
        "floor": rgb(0.36, 0.6, 0.32), "wall": rgb(0.56, 0.56, 0.6), "ramp": rgb(0.78, 0.62, 0.4),
        "support": rgb(0.5, 0.44, 0.38), "top": rgb(0.92, 0.78, 0.3), "mark": rgb(0.9, 0.95, 0.85),
        "pillar": rgb(0.45, 0.45, 0.5)})
    meadow.platform(0, 6, 8, 6, 2.0, ["S", "E"], 7, 4)
    meadow.wall(-16, 12, 10, 1)
    meadow.wall(16, 16, 1, 10)
    meadow.wall(0, 22, 14, 1, 2.5)
    meadow.wall(-22, -8, 1, 10)
    meadow.wall(22, -10, 1, 8)
    meadow.wall(12, -20, 6, 1, 2.5, yaw=30)
    meadow.ramp(-12, -10, "N", 4, 6, 1.5)
    meadow.ramp(-4, 16, "W", 4, 7, 1.8)
    meadow.pillar(-8, 4)

    dunes = Arena("Dunes", {
        "floor": rgb(0.86, 0.76, 0.52), "wall": rgb(0.72, 0.55, 0.36), "ramp": rgb(0.9, 0.68, 0.42),
        "support": rgb(0.66, 0.5, 0.34), "top": rgb(0.96, 0.86, 0.62), "mark": rgb(0.6, 0.45, 0.3),
        "pillar": rgb(0.62, 0.46, 0.3)})
    dunes.platform(0, 10, 10, 8, 2.5, ["S", "W", "E"], 8, 4)
    dunes.wall(-20, 20, 8, 1)
    dunes.wall(-25, 14, 1, 8)
    dunes.wall(22, -4, 1, 12, 3.5)
    dunes.wall(-18, -12, 7, 1, yaw=-20)
    dunes.wall(12, 25, 12, 1)
    dunes.ramp(-8, -14, "N", 4, 7, 1.8)
    dunes.ramp(14, -22, "N", 4, 6, 1.4)
    dunes.pillar(-6, -2, 1.5, 3.5)
    dunes.pillar(20, 14, 1.5, 3.5)

    glacier = Arena("Glacier", {
        "floor": rgb(0.8, 0.89, 0.96), "wall": rgb(0.55, 0.75, 0.92), "ramp": rgb(0.92, 0.96, 1.0),
        "support": rgb(0.5, 0.66, 0.82), "top": rgb(0.72, 0.88, 1.0), "mark": rgb(0.4, 0.6, 0.85),
        "pillar": rgb(0.6, 0.8, 0.95)})
    glacier.platform(-20, 20, 8, 8, 2.0, ["S", "E"], 7, 4)
    glacier.platform(20, 20, 8, 8, 2.0, ["S", "W"], 7, 4)
    glacier.wall(0, 12, 1, 12)
    glacier.wall(-12, 0, 12, 1)
    glacier.wall(12, 0, 12, 1)
    glacier.wall(-20, -14, 8, 1, yaw=45)
    glacier.wall(20, -14, 8, 1, yaw=-45)
    glacier.ramp(-26, -6, "E", 4, 6, 1.5)
    glacier.ramp(8, -24, "W", 4, 6, 1.2)

    foundry = Arena("Foundry", {
        "floor": rgb(0.22, 0.22, 0.25), "wall": rgb(0.6, 0.3, 0.18), "ramp": rgb(0.45, 0.46, 0.5),
        "support": rgb(0.35, 0.3, 0.28), "top": rgb(0.95, 0.6, 0.1), "mark": rgb(0.95, 0.75, 0.1),
        "pillar": rgb(0.3, 0.32, 0.36)})
    foundry.platform(0, 4, 8, 8, 2.0, ["N", "S", "E", "W"], 7, 4)
    for x, z in [(-16, 16), (16, 16), (-16, -8), (16, -8)]:
        foundry.pillar(x, z)
    foundry.wall(0, 25, 16, 1)
    foundry.wall(-25, 4, 1, 14)
    foundry.wall(25, 4, 1, 14)
    foundry.ramp(-22, -26, "N", 4, 6, 1.5)
    foundry.ramp(22, -26, "N", 4, 6, 1.5)
    foundry.wall(-8, -16, 1, 6, 2.5)
    return [meadow, dunes, glacier, foundry]


# --------------------------------------------------------------------------------------------
# Scenes
# --------------------------------------------------------------------------------------------


def rect(anchor_min, anchor_max, pivot, size, position=(0, 0)):
    return comp("RectLayout", anchorMin=vec(*anchor_min), anchorMax=vec(*anchor_max),
                pivot=vec(*pivot), sizeDelta=vec(*size), anchoredPosition=vec(*position))


# Every label over the world wears this rim, so it reads on the white floor as well as the dark.
OUTLINE = rgb(0.02, 0.03, 0.06, 0.9)


def label(name, text, size, font, position=(0, 0), color=rgb(1, 1, 1), align="Center",
          anchor=((0.5, 0.5), (0.5, 0.5)), pivot=(0.5, 0.5), outline=None):
    fields = dict(text=text, fontSize=font, horizontalAlign=align, verticalAlign="Middle",
                  color=color)
    if outline:
        fields.update(outlineColor=OUTLINE, outlineWidth=outline)
    return obj(name, [comp("Text", **fields), rect(anchor[0], anchor[1], pivot, size, position)])


def button(name, caption, size, position, color, font=64, anchor=(0.5, 0.5), pivot=(0.5, 0.5),
           outline=None, extra=()):
    return obj(name, [comp("Image", color=color), comp("Button"),
                      sound_emitter("Click", "Click"), *extra,
                      rect(anchor, anchor, pivot, size, position)],
               children=[label("Text", caption, (0, 0), font, anchor=((0, 0), (1, 1)),
                               outline=outline)])


def screen_canvas(children):
    return obj("Canvas", [comp("Canvas", renderMode="ScreenSpace",
                               referenceResolution=vec(1080, 1920), matchWidthOrHeight=0.5)],
               children=children)


def camera(name, pos, rot, background):
    return obj(name, [comp("Camera", fieldOfView=50, nearClip=0.3, farClip=300,
                           backgroundColor=background)],
               pos=pos, rot=rot, tag="MainCamera")


def menu_scene():
    input_field = obj("InputField", [
        comp("Image", color=rgb(0.96, 0.97, 1.0)),
        comp("InputField", text="", characterLimit=16, textPath="Text Area/Text",
             placeholderPath="Text Area/Placeholder"),
        rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (760, 130), (0, 80)),
    ], children=[obj("Text Area", [rect((0, 0), (1, 1), (0.5, 0.5), (-48, -20))], children=[
        obj("Placeholder", [comp("Text", text="Enter your nickname...", fontSize=52,
                                 horizontalAlign="Left", verticalAlign="Middle",
                                 color=rgb(0.55, 0.57, 0.62)),
                            rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))]),
        obj("Text", [comp("Text", text="", fontSize=52, horizontalAlign="Left",
                          verticalAlign="Middle", color=rgb(0.1, 0.12, 0.18)),
                     rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))]),
    ])])
    canvas = screen_canvas([
        obj("Background", [comp("Image", color=rgb(0.1, 0.14, 0.24), raycastTarget=False),
                           rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))]),
        label("Title", "GUNRUSH", (900, 220), 150, (0, 520), rgb(1, 0.8, 0.2)),
        label("Subtitle", "Run. Aim by running. Survive.", (900, 90), 44, (0, 380), rgb(0.8, 0.85, 1)),
        label("NicknameLabel", "Nickname", (760, 70), 40, (0, 190), rgb(0.85, 0.88, 0.95), "Left"),
        input_field,
        button("Button", "Play", (520, 160), (0, -160), rgb(0.2, 0.75, 0.35)),
        button("SoundToggle", "Sound: on", (420, 110), (0, -360), rgb(0.25, 0.3, 0.45), font=48,
               extra=[comp("SoundToggle")]),
    ])
    canvas["components"].append(comp("ScreenFit"))
    return {"objects": [
        camera("Main Camera", (0, 1, -10), (0, 0, 0), rgb(0.1, 0.14, 0.24)),
        canvas,
        obj("Menu", [comp("Menu", inputClickEvent="Select")]),
    ]}


def box(name, color, size, position, children, anchor=(0.5, 0.5), pivot=(0.5, 0.5), active=None):
    return obj(name, [comp("Image", color=color, raycastTarget=False),
                      rect(anchor, anchor, pivot, size, position)], children=children,
               active=active)


def results_panel(position):
    """The match's results on an end panel: kills, time and gun on one line, the level's best
    points below; the HUD's results component writes them."""
    return box("Panel_Results", rgb(0.03, 0.04, 0.08, 0.96), (900, 190), position, [
        label("Text_Results", "", (0, 0), 44, (0, 0), anchor=((0, 0.5), (1, 1)), outline=2),
        label("Text_Best", "", (0, 0), 44, (0, 0), rgb(1, 0.85, 0.3), anchor=((0, 0), (1, 0.5)),
              outline=2),
    ])


def hint(name, text, position, anchor, pivot=(0.5, 0.5)):
    return box(name, rgb(0.03, 0.05, 0.1, 0.8), (760, 90), position, [
        label("Text", text, (0, 0), 42, anchor=((0, 0), (1, 1)), outline=2),
    ], anchor=anchor, pivot=pivot, active=False)


def hud_canvas():
    kills = obj("Kills", [comp("Image", color=rgb(0, 0, 0, 0.45), raycastTarget=False),
                          rect((0, 1), (0, 1), (0, 1), (400, 130), (30, -40))], children=[
        label("Text_Kills", "0/2", (170, 110), 72, (-20, 0), anchor=((1, 0.5), (1, 0.5)),
              pivot=(1, 0.5), align="Right", outline=3),
        obj("Image_Kills", [comp("Image", sprite="GunIcons/0_Shotgun", preserveAspect=True, raycastTarget=False),
                            rect((0, 0.5), (0, 0.5), (0, 0.5), (192, 96), (16, 0))]),
    ])
    points = obj("Points", [comp("Image", color=rgb(0, 0, 0, 0.45), raycastTarget=False),
                            rect((1, 1), (1, 1), (1, 1), (300, 130), (-30, -40))], children=[
        label("Text_Points", "0", (180, 110), 72, (-20, 0), anchor=((1, 0.5), (1, 0.5)),
              pivot=(1, 0.5), align="Right", outline=3),
        label("Label_Points", "PTS", (90, 110), 40, (20, 0), rgb(1, 0.85, 0.3),
              anchor=((0, 0.5), (0, 0.5)), pivot=(0, 0.5), align="Left", outline=2),
    ])
    lines = []
    for i in range(3):
        # The row's box is drawn only while its label holds a line (the HUD's feed rows).
        lines.append(obj("KillLine_%d" % i, [comp("Image", color=rgb(0, 0, 0, 0.5 - 0.08 * i), raycastTarget=False),
                                             rect((0.5, 1), (0.5, 1), (0.5, 1), (660, 56), (0, -i * 62))],
                         children=[label("Text", "", (0, 0), 36, anchor=((0, 0), (1, 1)), outline=2)]))
    kill_panel = obj("KillPanel", [rect((0.5, 1), (0.5, 1), (0.5, 1), (660, 190), (0, -200))],
                     children=lines)
    pause_button = button("Button_Pause", "II", (100, 110), (0, -50), rgb(0.05, 0.07, 0.12, 0.75),
                          font=56, anchor=(0.5, 1), pivot=(0.5, 1), outline=2)
    bots_left = label("Text_BotsLeft", "", (420, 60), 40, (0, -400), rgb(1, 0.92, 0.75),
                      anchor=((0.5, 1), (0.5, 1)), pivot=(0.5, 1), outline=3)
    top_panel = obj("TopPanel", [rect((0, 1), (1, 1), (0.5, 1), (0, 420))],
                    children=[kills, points, kill_panel, pause_button, bots_left])
    arrows = obj("EdgeArrows", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))], children=[
        obj("Arrow_%d" % i, [comp("Image", sprite="UI/EdgeArrow", raycastTarget=False),
                             rect((0, 0), (0, 0), (0.5, 0.5), (96, 96))], active=False)
        for i in range(3)])
    hints = obj("Hints", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))], children=[
        hint("Hint_Drag", "Drag here to run", (0, 560), (0.5, 0)),
        hint("Hint_Fire", "You fire by yourself when a bot is in range", (0, -150), (0.5, 0.5)),
        hint("Hint_NextGun", "2 kills = next gun", (30, -480), (0, 1), (0, 1)),
    ])
    game_over = obj("GameOverPanel", [comp("Image", color=rgb(0.05, 0.02, 0.02, 0.7)),
                                      rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))], children=[
        label("Text_Title", "You were knocked out", (1000, 160), 84, (0, 300), rgb(1, 0.35, 0.3),
              outline=3),
        results_panel((0, 80)),
        button("Button_Retry", "Menu", (440, 160), (-240, -140), rgb(0.85, 0.3, 0.25)),
        button("Button_PlayAgain", "Play again", (440, 160), (240, -140), rgb(0.2, 0.75, 0.35)),
    ], active=False)
    win = obj("WinGamePanel", [comp("Image", color=rgb(0.02, 0.06, 0.15, 0.7)),
                               rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))], children=[
        label("Text_Title", "Victory!", (1000, 180), 120, (0, 440), rgb(1, 0.85, 0.25), outline=3),
        obj("Panel_Murders", [comp("Image", color=rgb(0.03, 0.04, 0.08, 0.96), raycastTarget=False),
                              rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (600, 240), (0, 200))], children=[
            label("Text_TotalKills", "0", (0, 0), 110, (0, -20), anchor=((0, 0), (1, 0.75))),
            label("Label_TotalKills", "Points", (0, 0), 44, (0, 0), rgb(0.8, 0.85, 1),
                  anchor=((0, 0.7), (1, 1))),
        ]),
        results_panel((0, -40)),
        button("Button_Retry", "Next level", (560, 160), (0, -260), rgb(0.2, 0.75, 0.35)),
    ], active=False)
    pause = obj("PausePanel", [comp("Image", color=rgb(0.02, 0.03, 0.08, 0.82)),
                               rect((0, 0), (1, 1), (0.5, 0.5), (0, 0))], children=[
        label("Text_Title", "Paused", (900, 160), 110, (0, 430), rgb(1, 1, 1), outline=3),
        button("Button_Resume", "Resume", (600, 140), (0, 230), rgb(0.2, 0.75, 0.35)),
        button("Button_Sound", "Sound: on", (600, 140), (0, 60), rgb(0.25, 0.35, 0.6), font=56),
        button("Button_Vibration", "Vibration: on", (600, 140), (0, -110), rgb(0.25, 0.35, 0.6),
               font=56),
        button("Button_Menu", "Menu", (600, 140), (0, -280), rgb(0.85, 0.3, 0.25)),
    ], active=False)
    return screen_canvas([top_panel, hints, arrows, game_over, win, pause])


def main_scene(arena_list):
    px, pz = PLAYER_SPAWN
    groups = []
    names = set(["Player"])
    for level, size in enumerate(BOT_GROUP_SIZES):
        bots = []
        for i, (x, z, yaw) in enumerate(arena_list[level].spawn_points(size, seed=101 + level)):
            name = "Bot_L%d_%d" % (level, i + 1)
            assert name not in names
            names.add(name)
            shirt = BOT_SHIRTS[(i + level) % len(BOT_SHIRTS)]
            bots.append({"template": "Characters/Bot", "name": name,
                         "position": vec(x, SPAWN_HEIGHT, z), "rotation": vec(0, yaw, 0),
                         "overrides": [{"path": path, "component": "MeshRenderer",
                                        "fields": {"color": shirt}} for path in SHIRT_PATHS]})
        groups.append(obj("Bots_L%d" % level, children=bots, active=False))
    maps = [arena.build(level) for level, arena in enumerate(arena_list)]
    cam_pos = (px + CAMERA_OFFSET[0], SPAWN_HEIGHT + CAMERA_OFFSET[1], pz + CAMERA_OFFSET[2])
    main_camera = camera("Main Camera", cam_pos, (CAMERA_PITCH, 0, 0), rgb(0.53, 0.74, 0.92))
    main_camera["components"].append(comp("CameraPlayer"))
    # Scene order is start order: the fighters, the camera and the analytics bridge start before
    # the match manager, whose start step reports the level start to the bridge.
    return {"objects": [
        {"template": "Characters/Player", "name": "Player", "position": vec(px, SPAWN_HEIGHT, pz)},
        obj("Enemies", children=groups),
        obj("Map", children=maps),
        obj("HP"),
        main_camera,
        hud_canvas(),
        obj("Sounds", [comp("MatchSounds")]),
        obj("Analytics", [comp("AnalyticsEventsHandler")]),
        obj("GameManager", [comp("GameManager")]),
        # After the match manager, so its roster and HUD are there when these start: what the
        # match shows beyond the HUD (layout, pause, arrows, hints, results, hit feedback).
        obj("HudExtras", [comp("HudLayout"), comp("KillFeedRows"), comp("PauseMenu"),
                          comp("EdgeArrows"), comp("MatchHints"), comp("MatchResults"),
                          comp("HitFeedback")]),
    ]}


def settings():
    return {
        "firstScene": "Menu",
        "fixedTimestep": 0.02,
        "targetFrameRate": 100,
        "physics": {
            "gravity": vec(0, -9.81, 0),
            "queriesHitTriggers": False,
            "layerCollisions": {str(layer): others for layer, others in LAYER_COLLISIONS.items()},
        },
    }


# --------------------------------------------------------------------------------------------
# Writing
# --------------------------------------------------------------------------------------------

OWNED_FOLDERS = ["Characters", "Particles", "GunIcons", "UI"]


def generate():
    """Every file to write, as {relative path: bytes}."""
    files = {}

    def put_json(path, value):
        files[path] = (render_json(value) + "\n").encode("utf-8")

    player, bot = player_template(), bot_template()
    check_character(player, "PlayerMain")
    check_character(bot, "EnemyMain")
    arena_list = arenas()

    put_json("settings.json", settings())
    put_json("scenes/Menu.json", menu_scene())
    put_json("scenes/Main.json", main_scene(arena_list))
    put_json("resources/Characters/Player.json", player)
    put_json("resources/Characters/Bot.json", bot)
    put_json("resources/bullet.json", bullet_template())
    put_json("resources/Rocket.json", rocket_template())
    put_json("resources/Sniper.json", obj("Sniper"))
    put_json("resources/Guns.json", gun_table())
    put_json("resources/Bots.json", bot_numbers())
    for name, template in effect_templates().items():
        put_json("resources/Particles/%s.json" % name, template)
    for level, gun in enumerate(GUNS):
        files["resources/GunIcons/%d_%s.png" % (level, gun)] = draw_gun_icon(level)
    files["resources/UI/RangeFan.png"] = draw_range_fan()
    files["resources/UI/EdgeArrow.png"] = draw_edge_arrow()
    return files


def gun_table():
    """The arsenal, one row per level: the class that fires it, its numbers and its names."""
    def row(level, projectile, rng, speed, player, bot, scale, animation, pattern=None):
        kind = GUNS[level]
        entry = {"kind": kind, "projectile": projectile, "range": rng, "speed": speed,
                 "damage": {"player": player, "bot": bot}, "rangeIndicatorScale": list(scale),
                 "animation": animation, "model": kind, "icon": "%d_%s" % (level, kind)}
        if pattern is not None:
            entry["pattern"] = pattern
        return entry
    volley = [[0, 15], [0, 7.5], [0, 0], [0, -15], [0, -7.5],
              [10, 10], [10, 5], [10, 0], [10, -5], [10, -10]]
    return {"guns": [
        row(0, "bullet", 7, 40, 10, 4, (80, 50, 85), "Long_Shot", {"offsets": volley}),
        row(1, "bullet", 8, 80, 13, 6, (40, 50, 90), "Short_Shot",
            {"shots": 15, "spread": 10, "interval": 0.05, "flashEvery": 3}),
        row(2, "bullet", 8, 50, 38, 15, (20, 50, 85), "Auto_Shot", {"shots": 3, "interval": 0.3}),
        row(3, "bullet", 15, 50, 15, 6, (42.5, 50, 170), "Auto_Shot",
            {"shots": 10, "spread": 5, "interval": 0.05, "flashEvery": 3}),
        row(4, "none", 0, 0, 0, 0, (115, 50, 100), "Fire_Shot"),
        row(5, "rocket", 20, 20, 100, 100, (50, 50, 245), "Rocket_Shot"),
    ]}


def bot_numbers():
    """The numbers every bot plays by: whom it sees and chases, how it fires, turns and runs."""
    return {"bot": {
        "scanRange": 15, "globalScanRange": 10000, "scanInterval": 3, "chaseLimit": 6,
        "steerDistance": 5, "aimedAtAngle": 10, "botChancePercent": 10,
        "chargeRate": 1.2, "pauseAfterShot": 1,
        "dodgeAngle": 45, "turnSpeed": 4, "evadeDistance": 5,
        "runSpeed": 10, "wanderAngle": 60, "wanderTurnSpeedMin": 2, "wanderTurnSpeedMax": 6,
        "wanderPauseMin": 1, "wanderPauseMax": 3,
    }}


def write(content_root, files):
    for folder in OWNED_FOLDERS:
        directory = os.path.join(content_root, "resources", folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            relative = "resources/%s/%s" % (folder, name)
            if relative not in files and os.path.isfile(os.path.join(directory, name)):
                os.remove(os.path.join(directory, name))
    changed = 0
    for relative in sorted(files):
        path = os.path.join(content_root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = files[relative]
        if os.path.exists(path):
            with open(path, "rb") as existing:
                if existing.read() == data:
                    continue
        with open(path, "wb") as out:
            out.write(data)
        changed += 1
    return changed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "..", "content"),
                        help="the content folder to write (default: the repository's)")
    args = parser.parse_args()
    content_root = os.path.normpath(args.content)
    files = generate()
    changed = write(content_root, files)
    print("%d files generated under %s, %d changed" % (len(files), content_root, changed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
