// All fourteen rendering modification notification classes.
#pragma once
