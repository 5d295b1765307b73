/// \file
/// Hierarchical configuration lookup over the host's catalogs.
///
/// A catalog names its parent in its resource entry "InheritsFrom"; a key
/// missing from a catalog is looked up in the parent, and so on up the chain.
/// Every step is written to the host trace "QORMoxConfiguration". The
/// functions return 0 on success and E_FAIL (negative) on failure; an output is
/// written only on success. A chain that comes back to a catalog it has already
/// visited ends with E_FAIL at the first name met twice; a chain without a
/// cycle is followed to its end, however long (the walk keeps one copy of each
/// name entered, and ends with E_FAIL when no memory is left for one).
///
/// The functions keep no state and take no lock: lookups may run on several
/// threads at once as far as the host catalogs allow; keeping a reload apart
/// from lookups of the same chain is the caller's matter. Exceptions raised by
/// host calls pass through.
#pragma once

#include "host/QORPlatformTypes.h"
#include "host/QORString.h"
#include "host/QORUnicodeString.h"
#include "library/QORMoxShadersExport.h"

/// Lookup and reload of configuration values through chains of catalogs.
namespace QORMoxConfiguration {

/// The value of `key` in the resource catalogs of the chain from `catalog`:
/// the first catalog that holds the key gives its value. Writes one record
/// "Value <key> not found, continuing in <parent>" for each parent entered and
/// "Value <key> found in <catalog>" for the catalog that holds it.
/// \return 0, with `value` set; E_FAIL, with `value` unchanged, when no
///   catalog of the chain holds the key.
QORMOXSHADERS_API HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key,
                                               QORString& value);

/// The same lookup, its value read as a decimal integer (the rules of
/// QORUnicodeString::ConvertToNum: "42" and " -7 " convert, "42abc" does not).
/// E_FAIL also when the text does not convert; `value` then keeps whatever the
/// conversion left in it (the host's conversion leaves it untouched).
QORMOXSHADERS_API HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key,
                                               int& value);

/// The message of `key` in the message catalogs of the chain from `catalog`; an
/// empty message counts as missing. `extra` goes unchanged to the host's
/// BuildMessage for the first catalog only, null for its parents.
QORMOXSHADERS_API HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key,
                                               QORUnicodeString& value, QORString* extra);

/// Unloads and reloads the message and resource catalogs of `catalog`, then of
/// each catalog up its chain, each one before its parent. E_FAIL when any of
/// them fails to load either kind; the rest of the chain is reloaded all the
/// same.
QORMOXSHADERS_API HRESULT HierarchicalReload(const QORString& catalog);

} // namespace QORMoxConfiguration
