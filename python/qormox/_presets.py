"""Presets: texture parameters kept in the host's resource catalogs, read by
the texture layer's preset reader, the one moxpreview reads them with: the
same folders in the same order (the installed presets, then the per-user
folder where the editor saves), every check of every line, and its messages.
"""

import os
import threading

from . import _layout, _qormox
from ._textures import TEXTURES


class PresetError(ValueError):
    """A preset that is unknown, or whose catalogs moxpreview would refuse."""


# Catalogs and their search path are process-wide in the host; one reader at a time.
_lock = threading.Lock()


def presets_folder():
    """The folder of the installed presets, which moxpreview reads first:
    share/QORMoxShaders/presets of the prefix (or build tree) this package belongs to."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, _layout.PRESETS_RELATIVE))


def user_presets_folder():
    """The per-user presets folder, searched after the installed one as moxpreview searches
    it: $XDG_DATA_HOME/QORMoxShaders/presets, else ~/.local/share/QORMoxShaders/presets."""
    return _qormox.user_presets_folder()


def _read(name, folder):
    if not isinstance(name, (str, os.PathLike)):
        raise PresetError(f"bad preset name {name!r} (a letter, then letters, digits, '_' or '-', "
                          "at most 64)")
    given = "" if folder is None else os.path.abspath(os.fspath(folder))
    with _lock:
        read = _qormox.read_preset(os.fspath(name), presets_folder(), given)
    if isinstance(read, str):
        raise PresetError(read)
    identifier, values = read
    if identifier not in TEXTURES:
        raise PresetError(f"preset '{name}' is a {identifier} texture, which qormox has no "
                          "function for")
    return identifier, values


def preset_texture(name, folder=None):
    """The name of the qormox function the preset `name` is for ("marble", ...)."""
    return _read(name, folder)[0]


def preset(name, folder=None):
    """The keyword arguments of the preset `name`: every parameter of its texture, from the
    preset's catalog chain where a catalog holds it and moxpreview's default otherwise.

    `name` is a preset's name or the path of its catalog file (NAME.rsc, or any path with a
    '/'). A name is looked for as moxpreview looks for it: in the installed presets
    (presets_folder()), then in the per-user folder (user_presets_folder()); with folder=,
    in that folder, then the installed presets (a preset there may inherit from an
    installed one). Keys of the sampled view (Region, Z) are left out;
    preset_texture(name) names the function.

    Raises PresetError with moxpreview's message for an unknown preset or any line moxpreview
    refuses (the file and line, and the key meant where a key is misspelt)."""
    return _read(name, folder)[1]
