/// \file
/// A 3D transformation: a 3x3 linear part and a translation. A plain value:
/// copyable, trivially destructible.
#pragma once

#include "host/QORHostExport.h"

#include <type_traits>

/// A 3D transformation: a 3x3 linear part and a translation. A plain value:
/// copyable, trivially destructible.
class QORHOST_API QORMathTransformation {
public:
    /// The identity.
    QORMathTransformation() noexcept
        : m_Matrix{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}, m_Translation{0.0, 0.0, 0.0}
    {
    }
    /// The linear part row by row, then the translation.
    QORMathTransformation(const double (&matrix)[9], const double (&translation)[3]) noexcept
    {
        for (int i = 0; i < 9; ++i)
            m_Matrix[i] = matrix[i];
        for (int i = 0; i < 3; ++i)
            m_Translation[i] = translation[i];
    }

    /// The linear part's coefficient at `row`, `column` (0..2 each; not checked).
    double GetMatrixCoefficient(int row, int column) const noexcept
    {
        return m_Matrix[row * 3 + column];
    }
    /// The translation's component `index` (0..2; not checked).
    double GetTranslationCoefficient(int index) const noexcept { return m_Translation[index]; }

    /// Equal when all twelve coefficients compare equal.
    friend bool operator==(const QORMathTransformation& a, const QORMathTransformation& b) noexcept
    {
        for (int i = 0; i < 9; ++i)
            if (a.m_Matrix[i] != b.m_Matrix[i]) return false;
        for (int i = 0; i < 3; ++i)
            if (a.m_Translation[i] != b.m_Translation[i]) return false;
        return true;
    }
    /// Not operator==().
    friend bool operator!=(const QORMathTransformation& a, const QORMathTransformation& b) noexcept
    {
        return !(a == b);
    }

private:
    double m_Matrix[9];
    double m_Translation[3];
};

static_assert(std::is_trivially_destructible<QORMathTransformation>::value,
              "a transformation is never destroyed");
static_assert(std::is_trivially_copyable<QORMathTransformation>::value,
              "a transformation is copied as a value");
