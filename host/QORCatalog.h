/// \file
/// The host's resource and message catalogs: process-wide, known by name, read
/// from files. The catalog `Name` is read from `Name.rsc` (resources) or
/// `Name.msg` (messages) in the first folder of the catalog search path that
/// holds that file; host/README.md gives the search path and the file format.
///
/// A catalog is loaded on first use, by a load call or by a lookup, and stays
/// loaded, whatever catalog object loaded it, until it is unloaded; the next use
/// reads the file afresh. A name is a name, not a path: an empty name, or one
/// holding '/', '\\', ':' or "..", or one that is not valid UTF-8, is refused
/// and no file is opened. Reading a file never blocks, and no call waits while
/// another reads a file. Every operation is thread-safe. None throws but for
/// std::bad_alloc from copying the caller's default into the result (and the
/// test hook that makes a call throw): a failure inside one fails it, with a
/// record on the trace "QORHostCatalog".
#pragma once

#include "host/QORHostExport.h"
#include "host/QORString.h"
#include "host/QORUnicodeString.h"

/// The resource catalogs: 8-bit values by key.
class QORHOST_API QORRscCatalog {
public:
    /// A catalog object; it loads nothing by itself.
    QORRscCatalog();
    /// Leaves loaded catalogs loaded.
    ~QORRscCatalog();

    /// Loads the resource catalog `name` unless it is loaded; non-zero when it
    /// is loaded afterwards. `options` is not used by this host.
    int LoadRscCatalog(const QORString& name, const char* options);

    /// Drops the loaded copy of the resource catalog `name`; non-zero when
    /// there was one.
    static int UnloadRscCatalog(const QORString& name);

    /// Non-zero when the resource catalog `catalog` (loaded first if need be)
    /// holds `key`; `result` then holds its value. Otherwise returns 0 and
    /// `result` holds `defaultValue`. This host substitutes no parameters:
    /// `params` and `count` are not used.
    static int BuildResource(const QORString& catalog, const QORString& key, QORString& result,
                             QORString* params, int count, const QORString& defaultValue);
};

/// The message catalogs: Unicode messages by key.
class QORHOST_API QORMsgCatalog {
public:
    /// A catalog object; it loads nothing by itself.
    QORMsgCatalog();
    /// Leaves loaded catalogs loaded.
    ~QORMsgCatalog();

    /// Loads the message catalog `name` unless it is loaded; non-zero when it
    /// is loaded afterwards. `options` and `diagnostic` are not used by this
    /// host.
    int LoadMsgCatalog(const QORString& name, const char* options, QORString* diagnostic);

    /// Drops the loaded copy of the message catalog `name`; non-zero when
    /// there was one.
    static int UnloadMsgCatalog(const QORString& name);

    /// The message of `key` in the message catalog `catalog` (loaded first if
    /// need be), or `defaultMessage` when the catalog does not hold the key.
    /// This host substitutes no parameters (`params`, `count`) and neither
    /// reads nor writes `extra`; the test log records the pointer.
    static const QORUnicodeString BuildMessage(const QORString& catalog, const QORString& key,
                                               QORUnicodeString* params, int count,
                                               const QORUnicodeString& defaultMessage,
                                               QORString* extra);
};
