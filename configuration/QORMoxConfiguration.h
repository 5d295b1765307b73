// Hierarchical configuration lookup over the host's catalogs.
#pragma once
