"""Presets: texture parameters kept in the host's resource catalogs, read
through the library's hierarchical configuration lookup, from the same
catalogs and the same folder as moxpreview's.

A preset catalog names its parent in "InheritsFrom"; the family catalog at
the root of the chain names the texture in "Texture". Each parameter is looked
up under its catalog key (fade_size: FadeSize) along the chain; a key no
catalog of the chain holds takes the built-in default.
"""

import math
import os
import re
import threading

from . import _layout, _qormox
from ._parameters import TEXTURES


class PresetError(ValueError):
    """A preset that is unknown, or whose catalogs do not give a texture."""


_NAME = re.compile(r"[A-Za-z][A-Za-z0-9_-]{0,63}\Z")
_NUMBER = r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
_SCALAR = re.compile(rf"[ \t]*{_NUMBER}[ \t]*\Z")
_INTEGER = re.compile(r"[ \t]*[+-]?[0-9]{1,9}[ \t]*\Z")
_COLOR = re.compile(rf"[ \t]*{_NUMBER}(?:(?:,[ \t]*{_NUMBER}){{2}}|(?:[ \t]+{_NUMBER}){{2}})[ \t]*\Z")

# Catalogs are process-wide in the host; one lookup at a time.
_lock = threading.Lock()


def presets_folder():
    """The folder moxpreview reads its presets from: share/QORMoxShaders/presets
    of the prefix (or build tree) this package belongs to."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, _layout.PRESETS_RELATIVE))


def _read(param, text):
    """The catalog text as the parameter's value, by moxpreview's rules and the
    library's number readers; None when it is not of the parameter's kind."""
    if param.kind == "scalar":
        value = _qormox.read_scalar(text) if _SCALAR.match(text) else None
        return value if value is not None and math.isfinite(value) else None
    if param.kind == "integer":
        if not _INTEGER.match(text):
            return None
        value = int(text)
        return value if param.low <= value <= param.high else None
    if param.kind == "switch":
        return {"off": False, "on": True}.get(text)
    if param.kind == "direction":
        return text if text in ("x", "y", "z") else None
    value = _qormox.read_vector(text) if _COLOR.match(text) else None
    return value if value is not None and all(math.isfinite(c) for c in value) else None


def _open(name, folder):
    if not isinstance(name, str) or not _NAME.match(name):
        raise PresetError(f"bad preset name {name!r} (a letter, then letters, digits, '_' or '-', "
                          "at most 64)")
    folder = os.path.abspath(folder if folder is not None else presets_folder())
    if not os.path.isfile(os.path.join(folder, name + ".rsc")):
        known = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".rsc")) \
            if os.path.isdir(folder) else []
        raise PresetError(f"unknown preset '{name}' (no {name}.rsc in {folder})"
                          + (f"; known: {', '.join(known)}" if known else ""))
    if os.pathsep in folder:
        raise PresetError(f"presets folder {folder}: its path holds '{os.pathsep}', which the "
                          "host's catalog search path takes as a separator")
    _qormox.set_search_path(folder)
    # Read the chain afresh: a file or the folder may have changed.
    _qormox.reload(name)
    return folder


def _texture_of(name):
    preview = _qormox.lookup(name, "Texture")
    if preview is None:
        raise PresetError(f"preset '{name}': no catalog of its chain names a Texture")
    for texture in TEXTURES.values():
        if texture.preview == preview:
            return texture
    raise PresetError(f"preset '{name}' is a {preview} texture, which qormox has no function for")


def preset_texture(name, folder=None):
    """The name of the qormox function the preset `name` is for ("marble", ...)."""
    with _lock:
        _open(name, folder)
        return _texture_of(name).name


def preset(name, folder=None):
    """The keyword arguments of the preset `name`: every parameter of its
    texture, from the preset's catalog chain where a catalog holds it and the
    default otherwise. The catalogs are read through the library's
    hierarchical lookup from `folder`, by default moxpreview's presets folder
    (presets_folder()). Keys of the sampled view (Region, Z) are left out;
    preset_texture(name) names the function.

    Raises PresetError for an unknown preset or a value not of its kind."""
    with _lock:
        _open(name, folder)
        texture = _texture_of(name)
        values = {}
        for param in texture.params:
            text = _qormox.lookup(name, param.catalog_key)
            if text is None:
                values[param.name] = param.default
                continue
            value = _read(param, text)
            if value is None:
                raise PresetError(f"preset '{name}': {param.catalog_key} = '{text}' is not of the "
                                  f"form of {param.name} ({param.describe().splitlines()[0]})")
            values[param.name] = value
        return values
