#!/usr/bin/env python3
"""Draws corvelle's built-in image collection as SVG files.

Writes corvelle/shared/resources/images/<name>.svg for every built-in image
name (the ".png" of a name becomes ".svg") and corvelle/shared/resources/
cvimages.qrc listing them under the prefix "/builtin". The program rasterises
each file at the size it names.

Icons are composed from a small set of glyphs on a 16 x 16 grid (subject,
optional container, optional badge), so the set stays consistent. Every
icon set has a disabled ("d_") variant in greys and an active ("a_") variant
slightly brighter.

Run from anywhere: python3 data/tools/make-images.py
"""
import colorsys
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "corvelle", "shared", "resources", "images")
QRC = os.path.join(ROOT, "corvelle", "shared", "resources", "cvimages.qrc")

# Palette. The accent matches the task title colour (248,155,108); the greens
# match the welcome and about backgrounds.
INK = "#3b4a5a"
PAPER = "#ffffff"
SHADE = "#dfe7f0"
BLUE = "#3d7cc9"
BLUE_L = "#b7d3f2"
BLUE_D = "#25548f"
GREEN = "#3f8f35"
GREEN_L = "#bfe3ae"
RED = "#c8453a"
RED_L = "#f4c2bc"
ORANGE = "#f0894b"
ORANGE_L = "#fbd3b8"
YELLOW = "#f2c14e"
YELLOW_D = "#b98a22"
YELLOW_L = "#fbe3a6"
GREY = "#8a94a0"
GREY_L = "#d5dbe2"
PURPLE = "#6f5bb5"
PURPLE_L = "#d4cbef"
SLATE = "#2f3e50"
SLATE_L = "#4d6a86"
SAGE = "#e7f0d6"  # 231,240,214

FONT = "DejaVu Sans, Verdana, sans-serif"


# ---------------------------------------------------------------- helpers

def svg(width, height, body, view=None):
    view = view or (0, 0, width, height)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="%d" height="%d" viewBox="%g %g %g %g">\n%s\n</svg>\n'
            % (width, height, view[0], view[1], view[2], view[3], body))


def g(body, tx=0, ty=0, s=1.0, opacity=None):
    attrs = []
    if tx or ty or s != 1.0:
        attrs.append('transform="translate(%g,%g) scale(%g)"' % (tx, ty, s))
    if opacity is not None:
        attrs.append('opacity="%g"' % opacity)
    return "<g %s>%s</g>" % (" ".join(attrs), body)


def path(d, fill="none", stroke=INK, width=1.0, extra=""):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" '
            'stroke-linecap="round" %s/>' % (d, fill, stroke, width, extra))


def rect(x, y, w, h, fill, stroke=INK, width=1.0, rx=0):
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
            % (x, y, w, h, rx, fill, stroke, width))


def circle(cx, cy, r, fill, stroke=INK, width=1.0):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        cx, cy, r, fill, stroke, width)


def line(x1, y1, x2, y2, stroke=INK, width=1.0):
    return ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
            % (x1, y1, x2, y2, stroke, width))


def text(x, y, s, size, fill, weight="normal", anchor="start", family=FONT):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" fill="%s" '
            'text-anchor="%s">%s</text>' % (x, y, family, size, weight, fill, anchor, s))


# ---------------------------------------------------------------- glyphs (16 x 16)

def doc(lines=True, dashed=False):
    dash = 'stroke-dasharray="1.5,1"' if dashed else ""
    body = path("M3.5,1.5 H10 L13.5,5 V14.5 H3.5 Z", PAPER, INK, 1, dash)
    body += path("M10,1.5 V5 H13.5", SHADE, INK, 1, dash)
    if lines:
        for y in (7.5, 9.5, 11.5):
            body += line(5.5, y, 11.5, y, GREY_L, 1)
    return body


def report_doc():
    body = path("M3.5,1.5 H10 L13.5,5 V14.5 H3.5 Z", PAPER, INK)
    body += path("M10,1.5 V5 H13.5", SHADE, INK)
    body += rect(5.5, 9, 1.8, 4, BLUE, "none", 0)
    body += rect(8, 7, 1.8, 6, ORANGE, "none", 0)
    body += rect(10.5, 10, 1.8, 3, GREEN, "none", 0)
    body += line(5, 13.5, 12.5, 13.5, INK, 0.8)
    return body


def folder():
    body = path("M1.5,4 H6 L7.5,5.5 H14.5 V13.5 H1.5 Z", YELLOW_L, YELLOW_D)
    body += path("M1.5,7 H14.5 V13.5 H1.5 Z", YELLOW, YELLOW_D)
    return body


def folder_open():
    body = path("M1.5,3.5 H6 L7.5,5 H13.5 V7 H1.5 Z", YELLOW_L, YELLOW_D)
    body += path("M1.5,13.5 L3.5,7 H15 L13,13.5 Z", YELLOW, YELLOW_D)
    body += path("M1.5,13.5 V3.5", "none", YELLOW_D)
    return body


def globe():
    body = circle(8, 8, 6.5, BLUE_L, BLUE_D)
    body += path("M8,1.5 C4.5,4 4.5,12 8,14.5 C11.5,12 11.5,4 8,1.5 Z", "none", BLUE_D, 0.8)
    body += line(1.5, 8, 14.5, 8, BLUE_D, 0.8)
    body += path("M2.8,4.8 C6,5.8 10,5.8 13.2,4.8 M2.8,11.2 C6,10.2 10,10.2 13.2,11.2", "none", BLUE_D, 0.7)
    body += path("M4,4 C5,6 4.5,8 6,9 C7,10 6,12 6.5,13.5 C4,12.5 2.2,10 2.3,7 Z", GREEN_L, "none", 0)
    body += path("M10,3 C11,4.5 12.8,5 13.5,7 C12.5,8 11,7.5 10.5,9 C9.5,8 10.5,6 9,5 Z", GREEN_L, "none", 0)
    return body


def key():
    body = circle(5, 5, 3.4, YELLOW, YELLOW_D, 1.2)
    body += circle(4.3, 4.3, 1, PAPER, YELLOW_D, 0.8)
    body += path("M7.4,7.4 L14,14", "none", YELLOW_D, 2.6)
    body += path("M7.4,7.4 L14,14", "none", YELLOW, 1.2)
    body += path("M11,11 L12.6,9.4 M12.6,12.6 L14.2,11", "none", YELLOW_D, 1.6)
    return body


def magnifier(fill=BLUE_L):
    body = path("M10.2,10.2 L14.5,14.5", "none", INK, 2.8)
    body += path("M10.2,10.2 L14.5,14.5", "none", SLATE_L, 1.4)
    body += circle(6.5, 6.5, 4.7, fill, INK, 1.4)
    body += path("M4,5.5 A3,3 0 0 1 6,3.7", "none", PAPER, 1.2)
    return body


def printer():
    body = rect(4.5, 1.5, 7, 5, PAPER, INK)
    body += rect(1.5, 6, 13, 6, GREY_L, INK, 1, 1)
    body += rect(4.5, 10, 7, 4.5, PAPER, INK)
    body += line(6, 12, 10, 12, GREY, 0.8)
    body += circle(12.3, 8, 0.8, GREEN, "none", 0)
    return body


def scissors():
    body = path("M5.8,9.8 L11,1.8 M10.2,9.8 L5,1.8", "none", GREY, 1.6)
    body += circle(4.5, 12, 2.3, RED_L, RED, 1.3)
    body += circle(11.5, 12, 2.3, RED_L, RED, 1.3)
    body += circle(8, 6.9, 0.7, INK, "none", 0)
    return body


def copy_docs():
    back = path("M1.5,1.5 H7.5 L10,4 V10.5 H1.5 Z", PAPER, INK)
    front = path("M6.5,5.5 H12.5 L15,8 V14.5 H6.5 Z", PAPER, INK)
    front += path("M12.5,5.5 V8 H15", SHADE, INK)
    front += line(8.5, 10.5, 12.5, 10.5, GREY_L) + line(8.5, 12.5, 12.5, 12.5, GREY_L)
    return back + line(3.5, 5, 6.5, 5, GREY_L) + line(3.5, 7, 5.5, 7, GREY_L) + front


def clipboard():
    body = rect(2, 2.5, 10, 12, "#c49a6c", "#7d5a35", 1, 1)
    body += rect(4.5, 1.5, 5, 2.5, GREY_L, INK, 0.8, 0.8)
    body += path("M7.5,6.5 H12.5 L15,9 V15 H7.5 Z", PAPER, INK)
    body += line(9, 11, 13, 11, GREY_L) + line(9, 13, 13, 13, GREY_L)
    return body


def gear(cx=8, cy=8, r_out=6.5, r_in=4.8, teeth=8, fill=GREY_L, stroke=INK):
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        r = r_out if i % 2 == 0 else r_in
        for da in (-0.18, 0.18):
            a = a0 + da
            pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    body = '<polygon points="%s" fill="%s" stroke="%s" stroke-width="0.9" stroke-linejoin="round"/>' % (
        " ".join(pts), fill, stroke)
    body += circle(cx, cy, r_in * 0.42, PAPER, stroke, 0.9)
    return body


def house():
    body = path("M3.5,8 V14.5 H12.5 V8", PAPER, INK)
    body += path("M1.5,8.5 L8,2 L14.5,8.5", "none", RED, 1.8)
    body += rect(6.8, 10, 2.6, 4.5, BLUE, "none", 0)
    body += rect(10.5, 3, 1.5, 3, RED, "none", 0)
    return body


def arrow_left(fill=BLUE, stroke=BLUE_D):
    return path("M1.5,8 L7.5,2.5 V5.5 H14.5 V10.5 H7.5 V13.5 Z", fill, stroke)


def arrow_right(fill=BLUE, stroke=BLUE_D):
    return path("M14.5,8 L8.5,2.5 V5.5 H1.5 V10.5 H8.5 V13.5 Z", fill, stroke)


def arrow_up(fill=BLUE, stroke=BLUE_D):
    return path("M8,1.5 L13.5,7.5 H10.5 V14.5 H5.5 V7.5 H2.5 Z", fill, stroke)


def arrow_down(fill=BLUE, stroke=BLUE_D):
    return path("M8,14.5 L13.5,8.5 H10.5 V1.5 H5.5 V8.5 H2.5 Z", fill, stroke)


def whatsthis():
    body = path("M2,1.5 V12.5 L4.8,9.8 L6.8,14 L8.6,13.1 L6.6,9 H10.2 Z", PAPER, INK)
    body += text(12.2, 9.8, "?", 10, BLUE, "bold", "middle")
    return body


def stop_sign():
    pts = []
    for i in range(8):
        a = math.pi * 2 * (i + 0.5) / 8
        pts.append("%.2f,%.2f" % (8 + 6.8 * math.cos(a), 8 + 6.8 * math.sin(a)))
    body = '<polygon points="%s" fill="%s" stroke="#8e2a22" stroke-width="1"/>' % (" ".join(pts), RED)
    body += rect(4, 6.8, 8, 2.4, PAPER, "none", 0)
    return body


def database(fill=PURPLE_L, stroke=PURPLE):
    body = path("M2.5,3.5 V12.5 A5.5,2 0 0 0 13.5,12.5 V3.5", fill, stroke)
    body += '<ellipse cx="8" cy="3.5" rx="5.5" ry="2" fill="%s" stroke="%s" stroke-width="1"/>' % (PAPER, stroke)
    body += path("M2.5,6.8 A5.5,2 0 0 0 13.5,6.8 M2.5,9.8 A5.5,2 0 0 0 13.5,9.8", "none", stroke, 0.8)
    return body


def envelope():
    body = rect(1.5, 4, 13, 9, PAPER, INK, 1, 0.5)
    body += path("M1.5,4 L8,9.5 L14.5,4", "none", INK)
    body += path("M1.5,13 L6,8.5 M14.5,13 L10,8.5", "none", GREY, 0.8)
    return body


def disk():
    body = rect(2, 2, 12, 12, BLUE, BLUE_D, 1, 1)
    body += rect(4.5, 2, 7, 4.5, PAPER, BLUE_D, 0.8)
    body += rect(9, 2.8, 1.6, 2.6, BLUE_D, "none", 0)
    body += rect(4, 9, 8, 5, SHADE, BLUE_D, 0.8)
    return body


def lightning():
    return path("M9.5,1.5 L3.5,9 H7.5 L6,14.5 L12.5,6.5 H8.5 Z", YELLOW, YELLOW_D)


def funnel():
    return path("M1.5,2.5 H14.5 L9.5,8.5 V14 L6.5,12.5 V8.5 Z", BLUE_L, BLUE_D)


def table_grid(header=BLUE):
    body = rect(1.5, 2.5, 13, 11, PAPER, INK)
    body += rect(1.5, 2.5, 13, 3, header, INK)
    for x in (5.8, 10.2):
        body += line(x, 5.5, x, 13.5, GREY, 0.8)
    for y in (8.2, 10.9):
        body += line(1.5, y, 14.5, y, GREY_L, 0.8)
    return body


def relationships():
    body = rect(1, 1.5, 6, 6, PAPER, INK) + rect(1, 1.5, 6, 2, BLUE, INK)
    body += rect(9, 8.5, 6, 6, PAPER, INK) + rect(9, 8.5, 6, 2, BLUE, INK)
    body += path("M7,5 H9.5 V8.5", "none", ORANGE, 1.3)
    return body


def pencil():
    body = path("M3,13 L3.6,10.4 L11.2,2.8 L13.2,4.8 L5.6,12.4 Z", YELLOW, YELLOW_D, 0.9)
    body += path("M3,13 L3.6,10.4 L5.6,12.4 Z", "#e8c9a0", YELLOW_D, 0.7)
    body += path("M10.2,3.8 L12.2,5.8", "none", RED, 1.2)
    return body


def circular_arrow(fill=GREEN, stroke=GREEN, ccw=False):
    if ccw:
        body = path("M3.2,9.5 A5,5 0 1 0 5,4.4", "none", stroke, 2)
        body += path("M2.2,2.5 L6.6,3.2 L3.6,6.6 Z", fill, stroke, 0.8)
    else:
        body = path("M12.8,9.5 A5,5 0 1 1 11,4.4", "none", stroke, 2)
        body += path("M13.8,2.5 L9.4,3.2 L12.4,6.6 Z", fill, stroke, 0.8)
    return body


def play(fill=GREEN, stroke="#2b6a24"):
    return path("M4,2.5 L13.5,8 L4,13.5 Z", fill, stroke)


def eraser():
    body = path("M2,11 L8,4 L14,9 L9.5,14.5 H5.5 Z", "#f6b7c8", "#b35873")
    body += path("M5,7.5 L11,12.5", "none", "#b35873")
    return body


def plus_sign(fill=GREEN, stroke="#2b6a24"):
    return path("M6,2 H10 V6 H14 V10 H10 V14 H6 V10 H2 V6 H6 Z", fill, stroke)


def x_sign(fill=RED, stroke="#8e2a22"):
    return path("M4,1.8 L8,5.8 L12,1.8 L14.2,4 L10.2,8 L14.2,12 L12,14.2 L8,10.2 L4,14.2 L1.8,12 L5.8,8 L1.8,4 Z",
                fill, stroke)


def bars_chart():
    body = line(2, 14, 14.5, 14, INK) + line(2, 2, 2, 14, INK)
    body += rect(3.5, 8, 2.5, 6, BLUE, "none", 0)
    body += rect(7, 4, 2.5, 10, ORANGE, "none", 0)
    body += rect(10.5, 10, 2.5, 4, GREEN, "none", 0)
    return body


def columnar():
    body = rect(1.5, 1.5, 13, 13, PAPER, INK)
    for x in (5.8, 10.2):
        body += line(x, 1.5, x, 14.5, GREY, 0.8)
    body += rect(1.5, 1.5, 13, 3, BLUE, INK)
    return body


def crosstab():
    body = rect(1.5, 1.5, 13, 13, PAPER, INK)
    body += rect(1.5, 1.5, 13, 3, BLUE, INK)
    body += rect(1.5, 4.5, 3.5, 10, BLUE_L, INK)
    for x in (8.2, 11.4):
        body += line(x, 4.5, x, 14.5, GREY_L, 0.8)
    for y in (7.8, 11.1):
        body += line(5, y, 14.5, y, GREY_L, 0.8)
    return body


def group_rows():
    body = rect(1.5, 2, 13, 3, BLUE, INK)
    body += line(3.5, 5, 3.5, 13, GREY) + line(3.5, 8, 6, 8, GREY) + line(3.5, 12, 6, 12, GREY)
    body += rect(6.5, 6.5, 8, 3, PAPER, INK) + rect(6.5, 10.5, 8, 3, PAPER, INK)
    return body


def books():
    body = rect(1.5, 3, 3.5, 11.5, BLUE, BLUE_D)
    body += rect(5, 2, 3.5, 12.5, ORANGE, "#a85a2a")
    body += path("M9.2,4.2 L12.3,3.4 L15,13.8 L11.9,14.6 Z", GREEN, "#2b6a24")
    return body


def star(cx=8, cy=8, r1=6.5, r2=2.8, fill=YELLOW, stroke=YELLOW_D):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = r1 if i % 2 == 0 else r2
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="0.9" stroke-linejoin="round"/>' % (
        " ".join(pts), fill, stroke)


def bookmark():
    return path("M4,1.5 H12 V14.5 L8,11 L4,14.5 Z", ORANGE, "#a85a2a")


def bullet(fill=BLUE, stroke=BLUE_D):
    return circle(8, 8, 4, fill, stroke) + circle(6.8, 6.8, 1.2, PAPER, "none", 0)


def flag(colour):
    body = line(3, 1.5, 3, 14.5, INK, 1.4)
    body += path("M3.5,2 C6,1 8,3.5 10.5,2.5 C12,2 13,2 14,2.5 V9 C12,8.5 11,9 9.5,9.5 C7,10.5 5.5,8.5 3.5,9 Z",
                 colour, INK, 0.8)
    return body


def server():
    body = rect(3.5, 1.5, 9, 13, GREY_L, INK, 1, 1)
    for y in (3.5, 6.5, 9.5):
        body += rect(5, y, 6, 2, PAPER, INK, 0.6)
        body += circle(10, y + 1, 0.5, GREEN, "none", 0)
    return body


def clock():
    body = circle(8, 8, 6.5, PAPER, INK, 1.2)
    body += path("M8,4 V8 L10.8,9.6", "none", INK, 1.3)
    return body


def wrench():
    body = path("M10.8,1.5 A3.6,3.6 0 0 0 7.4,6.2 L1.8,11.8 A1.6,1.6 0 0 0 4.2,14.2 L9.8,8.6 "
                "A3.6,3.6 0 0 0 14.5,5.2 L12.3,7.4 L10,6 L8.6,3.7 Z", GREY_L, INK)
    return body


def trophy_chart():
    body = line(1.5, 14.5, 14.5, 14.5, INK)
    body += rect(2, 10, 3, 4.5, BLUE, BLUE_D)
    body += rect(6.5, 7, 3, 7.5, ORANGE, "#a85a2a")
    body += rect(11, 4, 3, 10.5, GREEN, "#2b6a24")
    body += path("M2.5,7.5 L7,4.5 L10,5.5 L14,1.5", "none", RED, 1.2)
    return body


def sb_none():
    return g(database(PAPER, GREY), 0, 0) + line(2.5, 14, 13.5, 2, RED, 1.6)


# ---------------------------------------------------------------- badges (drawn in the lower right)

def badge(kind):
    halo = circle(11.8, 11.8, 4.4, PAPER, "none", 0)
    if kind == "plus":
        return halo + circle(11.8, 11.8, 3.8, GREEN, "#2b6a24", 0.8) + \
            path("M11.8,9.6 V14 M9.6,11.8 H14", "none", PAPER, 1.5)
    if kind == "minus":
        return halo + circle(11.8, 11.8, 3.8, RED, "#8e2a22", 0.8) + path("M9.6,11.8 H14", "none", PAPER, 1.5)
    if kind == "x":
        return halo + circle(11.8, 11.8, 3.8, RED, "#8e2a22", 0.8) + \
            path("M10.3,10.3 L13.3,13.3 M13.3,10.3 L10.3,13.3", "none", PAPER, 1.4)
    if kind == "edit":
        return g(pencil(), 6.5, 6.5, 0.6)
    if kind == "copy":
        return halo + rect(8.5, 8.5, 4.5, 5, PAPER, INK, 0.8) + rect(10.5, 10.5, 4.5, 5, PAPER, INK, 0.8)
    if kind == "play":
        return halo + path("M9.5,8.5 L15,11.8 L9.5,15.1 Z", GREEN, "#2b6a24", 0.8)
    if kind == "disk":
        return g(disk(), 7.5, 7.5, 0.55)
    if kind == "mail":
        return halo + g(envelope(), 7.2, 7.8, 0.6)
    if kind == "out":
        return halo + path("M8.5,11.8 H13 M11,9.6 L13.5,11.8 L11,14", "none", GREEN, 1.6)
    if kind == "in":
        return halo + path("M15,11.8 H10.5 M12.5,9.6 L10,11.8 L12.5,14", "none", BLUE, 1.6)
    if kind == "up":
        return halo + path("M11.8,15 V9 M9.6,11.2 L11.8,8.8 L14,11.2", "none", GREEN, 1.6)
    if kind == "down":
        return halo + path("M11.8,8.5 V14.5 M9.6,12.3 L11.8,14.7 L14,12.3", "none", GREEN, 1.6)
    if kind == "left":
        return halo + path("M15,11.8 H9 M11.2,9.6 L8.8,11.8 L11.2,14", "none", BLUE_D, 1.6)
    if kind == "right":
        return halo + path("M8.6,11.8 H14.6 M12.4,9.6 L14.8,11.8 L12.4,14", "none", BLUE_D, 1.6)
    if kind == "bolt":
        return g(lightning(), 7, 6.5, 0.6)
    if kind == "refresh":
        return halo + g(circular_arrow(), 7.5, 7.5, 0.55)
    if kind == "reset":
        return halo + g(circular_arrow(ORANGE, ORANGE, True), 7.5, 7.5, 0.55)
    if kind == "clock":
        return g(clock(), 7.5, 7.5, 0.55)
    if kind == "eraser":
        return g(eraser(), 7, 7, 0.6)
    if kind == "stop":
        return g(stop_sign(), 7.5, 7.5, 0.55)
    if kind == "cursor":
        return g(path("M2,1.5 V12.5 L4.8,9.8 L6.8,14 L8.6,13.1 L6.6,9 H10.2 Z", PAPER, INK), 8, 6, 0.62)
    raise KeyError(kind)


def with_badge(base, kind):
    return base + badge(kind)


def in_folder(subject):
    """A category: the folder with the subject drawn small on it."""
    return folder() + g(subject, 2.2, 5.6, 0.5)


SUBJECTS = {
    "domain": globe,
    "keyword": key,
    "engine": magnifier,
}

# ---------------------------------------------------------------- the collection

# Icon sets: normal, "a_" and "d_" variants.
TRIPLES = {
    "add_16x16.png": plus_sign,
    "addcategorydomain.png": lambda: with_badge(in_folder(globe()), "plus"),
    "addcategoryengine.png": lambda: with_badge(in_folder(magnifier()), "plus"),
    "addcategorykeyword.png": lambda: with_badge(in_folder(key()), "plus"),
    "adddomain.png": lambda: with_badge(globe(), "plus"),
    "addkeyword.png": lambda: with_badge(key(), "plus"),
    "backsql.png": lambda: with_badge(database(), "left"),
    "copyrecord_16x16.png": copy_docs,
    "copyreport.png": lambda: with_badge(report_doc(), "copy"),
    "del_16x16.png": x_sign,
    "duplicatecategorydomain.png": lambda: with_badge(in_folder(globe()), "copy"),
    "duplicatecategoryengine.png": lambda: with_badge(in_folder(magnifier()), "copy"),
    "duplicatecategorykeyword.png": lambda: with_badge(in_folder(key()), "copy"),
    "edit_16x16.png": pencil,
    "editcopy.png": copy_docs,
    "editcut.png": scissors,
    "editdomain.png": lambda: with_badge(globe(), "edit"),
    "editkeyword.png": lambda: with_badge(key(), "edit"),
    "editpaste.png": clipboard,
    "editreport.png": lambda: with_badge(report_doc(), "edit"),
    "emailreport.png": lambda: with_badge(report_doc(), "mail"),
    "emptysql.png": lambda: with_badge(database(), "eraser"),
    "executesql.png": lambda: with_badge(database(), "play"),
    "exportenginetemplate.png": lambda: with_badge(g(doc(False), 0, 0) + g(magnifier(), 4, 5, 0.5), "out"),
    "exportreport.png": lambda: with_badge(report_doc(), "out"),
    "fields_16x16.png": table_grid,
    "filenew.png": lambda: doc() + g(star(fill=YELLOW), 8, 0, 0.5),
    "fileopen.png": folder_open,
    "fileprint.png": printer,
    "filter_16x16.png": funnel,
    "helpwhatsthis.png": whatsthis,
    "homepage.png": lambda: with_badge(house(), "cursor"),
    "hometopic.png": house,
    "import.png": lambda: path("M2,9.5 V14.5 H14 V9.5", "none", INK, 1.2) + arrow_down(),
    "importenginetemplate.png": lambda: with_badge(g(doc(False), 0, 0) + g(magnifier(), 4, 5, 0.5), "in"),
    "importreport.png": lambda: with_badge(report_doc(), "in"),
    "nextsql.png": lambda: with_badge(database(), "right"),
    "nexttopic.png": arrow_right,
    "priortopic.png": arrow_left,
    "query.png": lambda: with_badge(magnifier(), "play"),
    "quickreport.png": lambda: with_badge(report_doc(), "bolt"),
    "relationships_16x16.png": relationships,
    "removecategorydomain.png": lambda: with_badge(in_folder(globe()), "minus"),
    "removecategoryengine.png": lambda: with_badge(in_folder(magnifier()), "minus"),
    "removecategorykeyword.png": lambda: with_badge(in_folder(key()), "minus"),
    "removedomain.png": lambda: with_badge(globe(), "x"),
    "removeengine.png": lambda: with_badge(magnifier(), "x"),
    "removekeyword.png": lambda: with_badge(key(), "x"),
    "removereport.png": lambda: with_badge(report_doc(), "x"),
    "requery.png": lambda: with_badge(magnifier(), "refresh"),
    "resetall.png": lambda: circular_arrow(ORANGE, ORANGE, True),
    "resetengine.png": lambda: with_badge(magnifier(), "reset"),
    "runreport.png": lambda: with_badge(report_doc(), "play"),
    "savereport.png": lambda: with_badge(report_doc(), "disk"),
    "savesql.png": lambda: with_badge(database(), "disk"),
    "searchtopic.png": lambda: g(doc(), -1, 0) + g(magnifier(), 6, 6, 0.62),
    "stop.png": stop_sign,
    "submitpage.png": lambda: with_badge(doc(), "up"),
    "updatenow.png": lambda: with_badge(globe(), "down"),
    "visitdomain.png": lambda: with_badge(globe(), "cursor"),
    # Menu and tool-bar icons of the main window, the navigator's modules and
    # the category actions.
    "searchfind.png": magnifier,
    "filetemp.png": lambda: doc(True, True),
    "editpreferences.png": lambda: gear() + g(pencil(), 6.5, 6.5, 0.6),
    "home.png": lambda: with_badge(house(), "cursor"),
    "ranking.png": trophy_chart,
    "tools.png": wrench,
    "plus.png": plus_sign,
}

# Normal and "d_" only.
PAIRS = {
    "lib_16.png": (books, 16),
    "libnormal_16.png": (folder, 16),
    "newproject_32.png": (lambda: with_badge(doc(), "plus"), 32),
    "newserver_32.png": (lambda: with_badge(server(), "plus"), 32),
    "newtemporary_32.png": (lambda: with_badge(doc(True, True), "plus"), 32),
    "openlastproject_32.png": (lambda: with_badge(folder_open(), "clock"), 32),
    "openproject_32.png": (folder_open, 32),
    "openserver_32.png": (lambda: with_badge(server(), "right"), 32),
    "printtopic.png": (printer, 16),
    "smart_16.png": (lambda: folder() + g(star(), 4.5, 5.5, 0.5), 16),
}

TASKS = {
    "domains": globe,
    "keywords": key,
    "selectengines": lambda: g(doc(), -1.5, 0) + g(magnifier(), 5, 5, 0.7),
    "queryengines": lambda: with_badge(magnifier(), "play"),
    "runreports": report_doc,
    "engineproperties": lambda: gear() + g(magnifier(), 5, 5, 0.66),
    "projectbrowser": lambda: database() + g(table_grid(), 6.5, 6.5, 0.58),
}

SINGLES16 = {
    "default_16.png": lambda: gear(fill=BLUE_L, stroke=BLUE_D),
    "bookmark.png": bookmark,
    "bullet_16.png": bullet,
    "bullet_red_16.png": lambda: bullet(RED, "#8e2a22"),
    "category_16x16.png": folder,
    "database_16x16.png": database,
    "transaction_16x16.png": lambda: database() + badge("refresh"),
    "sb_none.png": sb_none,
    "down.png": arrow_down,
    "up.png": arrow_up,
    "Flag_blueHS.png": lambda: flag(BLUE),
    "Flag_greenHS.png": lambda: flag(GREEN),
    "Flag_redHS.png": lambda: flag(RED),
    "rpt_chart_16.png": bars_chart,
    "rpt_columnar_16.png": columnar,
    "rpt_crosstab_16.png": crosstab,
    "rpt_group_16.png": group_rows,
}

BLANKS = {
    "blank_14x16.png": (14, 16), "blank_14x8.png": (14, 8), "blank_16x11.png": (16, 11),
    "blank_16x16.png": (16, 16), "blank_16x8.png": (16, 8), "blank_22x1.png": (22, 1),
    "blank_22x22.png": (22, 22), "blank_32x32.png": (32, 32), "blank_48x48.png": (48, 48),
}


# ---------------------------------------------------------------- colour variants

def _rgb(hexcolour):
    return tuple(int(hexcolour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def _hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(c * 255)))) for c in rgb)


def disabled_colour(hexcolour):
    r, gg, b = _rgb(hexcolour)
    grey = 0.3 * r + 0.59 * gg + 0.11 * b
    grey = 0.55 + grey * 0.4  # light, low contrast
    return _hex((grey, grey, grey))


def active_colour(hexcolour):
    h, l, s = colorsys.rgb_to_hls(*_rgb(hexcolour))
    return _hex(colorsys.hls_to_rgb(h, min(1.0, l + (1 - l) * 0.12), min(1.0, s * 1.15)))


def recolour(body, fn):
    return re.sub(r"#[0-9a-fA-F]{6}", lambda m: fn(m.group(0)), body)


def icon_svg(body, size):
    return svg(size, size, body, (0, 0, 16, 16))


# ---------------------------------------------------------------- pictures

def logo_mark(x, y, s):
    """The product mark: ascending bars under a lens."""
    body = rect(0, 26, 9, 14, ORANGE, "none", 0, 1.5)
    body += rect(12, 16, 9, 24, "#f6b27d", "none", 0, 1.5)
    body += rect(24, 6, 9, 34, PAPER, "none", 0, 1.5)
    body += circle(33, 14, 10, "none", PAPER, 3.5)
    body += line(40, 21, 47, 28, PAPER, 5)
    return g(body, x, y, s)


def splash():
    w, h = 500, 340
    body = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (SLATE_L, SLATE))
    body += rect(0, 0, w, h, "url(#bg)", "none", 0)
    body += '<circle cx="430" cy="40" r="160" fill="#ffffff" fill-opacity="0.05"/>'
    body += '<circle cx="470" cy="250" r="110" fill="#ffffff" fill-opacity="0.04"/>'
    body += logo_mark(102, 92, 1.6)
    body += text(102, 200, "Corvelle", 52, PAPER, "bold")
    body += text(102, 232, "Search engine ranking reports", 17, "#d6e2ee")
    body += rect(102, 246, 60, 4, ORANGE, "none", 0)
    body += rect(0, 294, w, 46, "#1e2935", "none", 0)
    body += line(0, 294, w, 294, ORANGE, 2)
    body += text(488, 333, "Version 6", 10, "#8ea3b8", "normal", "end")
    return svg(w, h, body)


def about():
    w, h = 618, 320
    body = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#f7faf1"/><stop offset="1" stop-color="%s"/></linearGradient>'
            '<linearGradient id="band" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (SAGE, SLATE_L, SLATE))
    body += rect(0, 0, w, h, "url(#bg)", "none", 0)
    body += rect(0, 0, 150, h, "url(#band)", "none", 0)
    body += logo_mark(35, 40, 1.6)
    body += text(75, 150, "Corvelle", 22, PAPER, "bold", "middle")
    body += text(75, 170, "6", 14, "#f6b27d", "bold", "middle")
    body += line(150, 0, 150, h, ORANGE, 3)
    body += text(170, 46, "Corvelle", 28, SLATE, "bold")
    body += text(170, 68, "Search engine ranking reports", 13, SLATE_L)
    return svg(w, h, body)


def welcome():
    w, h = 800, 406
    body = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (SLATE_L, SLATE))
    body += rect(0, 0, 440, h, "url(#bg)", "none", 0)
    body += rect(440, 0, w - 440, h, SAGE, "none", 0)
    body += line(440, 0, 440, h, ORANGE, 3)
    body += logo_mark(40, 40, 1.3)
    body += text(40, 130, "Welcome to Corvelle", 30, PAPER, "bold")
    body += rect(40, 144, 60, 4, ORANGE, "none", 0)
    lines = [
        ("Choose how to begin:", "#ffffff", "bold"),
        ("A file-based project keeps everything in one", "#d6e2ee", "normal"),
        ("file on this computer.", "#d6e2ee", "normal"),
        ("A server-based project lives in a MySQL,", "#d6e2ee", "normal"),
        ("PostgreSQL or ODBC database.", "#d6e2ee", "normal"),
        ("A temporary project is kept in memory", "#d6e2ee", "normal"),
        ("and is not saved.", "#d6e2ee", "normal"),
    ]
    y = 186
    for i, (s, colour, weight) in enumerate(lines):
        if i in (1, 3, 5):
            y += 10
        body += text(40, y, s, 14, colour, weight)
        y += 20
    heading = "#4a6a2c"
    caption = "#2f3e50"
    # Headings sit above each row of buttons; captions under each button,
    # inside the covers' areas for the two open-last buttons.
    body += text(462, 34, "File-based Projects", 12.5, heading, "bold")
    body += text(462, 161, "Server-based Projects", 12.5, heading, "bold")
    body += text(462, 276, "Temporary Project", 12.5, heading, "bold")
    for cx, words in ((507, ["New", "Project"]), (586, ["Open", "Project"]), (666, ["Open Last", "Project"])):
        for i, s in enumerate(words):
            body += text(cx, 120 + i * 13, s, 10.5, caption, "normal", "middle")
    for cx, words in ((507, ["New Server", "Project"]), (585, ["Open Server", "Project"]),
                      (665, ["Open Last", "Server", "Project"])):
        for i, s in enumerate(words):
            body += text(cx, 233 + i * 12, s, 10.5, caption, "normal", "middle")
    for i, s in enumerate(["New Temporary", "Project"]):
        body += text(503, 348 + i * 13, s, 10.5, caption, "normal", "middle")
    return svg(w, h, body)


def wizard():
    w, h = 81, 312
    body = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (SLATE_L, SLATE))
    body += rect(0, 0, w, h, "url(#bg)", "none", 0)
    body += logo_mark(17, 24, 1.0)
    body += rect(w - 3, 0, 3, h, ORANGE, "none", 0)
    return svg(w, h, body)


def wizard_bottom():
    w, h = 81, 64
    body = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="#1e2935"/></linearGradient></defs>'
            % SLATE)
    body += rect(0, 0, w, h, "url(#bg)", "none", 0)
    body += rect(w - 3, 0, 3, h, ORANGE, "none", 0)
    return svg(w, h, body)


def frame_piece(name):
    """36 x 36 pieces of a soft green border; the viewer stretches each to its cell."""
    outer, inner = "#9fb38a", "#e9f1dc"
    grad = ('<defs><linearGradient id="b" x1="%s" y1="%s" x2="%s" y2="%s">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>')
    body = ""
    if name in ("tm", "bm", "cl", "cr"):
        vec = {"tm": (0, 0, 0, 1), "bm": (0, 1, 0, 0), "cl": (0, 0, 1, 0), "cr": (1, 0, 0, 0)}[name]
        body += grad % (vec + (outer, inner))
        body += rect(0, 0, 36, 36, "url(#b)", "none", 0)
        edge = {"tm": line(0, 35.5, 36, 35.5, "#c7d6b4", 1), "bm": line(0, 0.5, 36, 0.5, "#c7d6b4", 1),
                "cl": line(35.5, 0, 35.5, 36, "#c7d6b4", 1), "cr": line(0.5, 0, 0.5, 36, "#c7d6b4", 1)}[name]
        body += edge
    else:
        cx, cy = {"tl": (36, 36), "tr": (0, 36), "bl": (36, 0), "br": (0, 0)}[name]
        body += ('<defs><radialGradient id="b" gradientUnits="userSpaceOnUse" cx="%d" cy="%d" r="36" '
                 'fx="%d" fy="%d"><stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                 '</radialGradient></defs>' % (cx, cy, cx, cy, inner, outer))
        # A quarter disc that fills the piece from the inner corner.
        x0, y0 = (36 - cx), (36 - cy)
        d = "M%d,%d L%d,%d A36,36 0 0 %d %d,%d Z" % (
            cx, cy, x0, cy, 1 if name in ("tl", "br") else 0, cx, y0)
        body += path(d, "url(#b)", "none", 0)
    return svg(36, 36, body)


def report_badge(kind):
    if kind == "information":
        body = circle(16, 16, 14, BLUE, BLUE_D, 1.5)
        body += circle(16, 9, 2.2, PAPER, "none", 0)
        body += rect(14, 13, 4, 12, PAPER, "none", 0, 1)
    else:
        body = path("M16,2.5 L30,28.5 H2 Z", YELLOW, YELLOW_D, 1.5)
        body += rect(14.4, 10, 3.2, 11, INK, "none", 0, 1)
        body += circle(16, 24.5, 1.9, INK, "none", 0)
    return svg(32, 32, body)


def spinner(step):
    body = ""
    for i in range(8):
        a = math.pi * 2 * i / 8 - math.pi / 2
        k = (i - (step - 1) * 2) % 8
        opacity = 1.0 - k * 0.11
        body += '<circle cx="%.2f" cy="%.2f" r="1.6" fill="%s" fill-opacity="%.2f"/>' % (
            8 + 5.2 * math.cos(a), 8 + 5.2 * math.sin(a), BLUE_D, opacity)
    return svg(16, 16, body)


def task_icon(glyph, on, size):
    body = ""
    if on:
        body += rect(0.5, 0.5, 15, 15, ORANGE_L, ORANGE, 0.7, 2.5)
    body += g(glyph(), 1.6, 1.6, 0.8) if on else glyph()
    return icon_svg(body, size)


# ---------------------------------------------------------------- output

def collection():
    files = {}
    for name, fn in TRIPLES.items():
        body = fn()
        files[name] = icon_svg(body, 16)
        files["a_" + name] = icon_svg(recolour(body, active_colour), 16)
        files["d_" + name] = icon_svg(recolour(body, disabled_colour), 16)
    for name, (fn, size) in PAIRS.items():
        body = fn()
        files[name] = icon_svg(body, size)
        files["d_" + name] = icon_svg(recolour(body, disabled_colour), size)
    for task, fn in TASKS.items():
        files[task + "_on.png"] = task_icon(fn, True, 32)
        files[task + "_off.png"] = task_icon(fn, False, 32)
        if task not in ("engineproperties", "projectbrowser"):
            files[task + "_16.png"] = icon_svg(fn(), 16)
    for name, fn in SINGLES16.items():
        files[name] = icon_svg(fn(), 16)
    files["openlastserverproject_32.png"] = icon_svg(with_badge(server(), "clock"), 32)
    for name, (w, h) in BLANKS.items():
        files[name] = svg(w, h, "")
    for piece in ("tl", "tm", "tr", "cl", "cr", "bl", "bm", "br"):
        files[piece + ".png"] = frame_piece(piece)
    files["report_information.png"] = report_badge("information")
    files["report_warning.png"] = report_badge("warning")
    for step in range(1, 5):
        files["spinner%d.png" % step] = spinner(step)
    files["splash.png"] = splash()
    files["about.png"] = about()
    files["welcome.png"] = welcome()
    files["wizard.png"] = wizard()
    files["wizard_bottom.png"] = wizard_bottom()
    return files


def main():
    files = collection()
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".svg"):
            os.remove(os.path.join(OUT, old))
    for name, content in sorted(files.items()):
        with open(os.path.join(OUT, name[:-4] + ".svg"), "w", encoding="utf-8") as f:
            f.write(content)
    with open(QRC, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/builtin">\n')
        for name in sorted(files):
            svg_name = name[:-4] + ".svg"
            f.write('  <file alias="%s">images/%s</file>\n' % (svg_name, svg_name))
        f.write("</qresource>\n</RCC>\n")
    print("%d images written to %s" % (len(files), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
