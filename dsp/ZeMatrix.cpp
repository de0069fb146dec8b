/*
 * Implements dense matrix products, linear solving and least-squares polynomial fitting on top of
 * one another. Fit builds a matrix of powers, forms the normal equations with Multiply, inverts
 * them with Solve and multiplies again to get the coefficients. Evaluate then maps x through the
 * stored offset and scale before summing powers, so these two values must match the xs the
 * coefficients were fitted to.
 */
#include "dsp/ZeMatrix.h"

#include "core/ZeException.h"

#include <algorithm>
#include <cstring>

namespace
{
[[noreturn]] void ThrowDimensions()
{
    throw ZeException("", "Matrices do not have corresponding dimensions.", 0);
}
constexpr int32_t kTile = 32;
} // namespace

void ZeMatrix::Resize(int32_t rows, int32_t columns)
{
    if (rows == m_rows && columns == m_columns)
        return;
    delete[] m_data;
    // The matrix becomes a valid empty one before new can throw, so the destructor never frees the
    // old block twice.
    m_data = nullptr;
    m_rows = 0;
    m_columns = 0;
    // The 64-bit product avoids overflow of the element count; a shape such as 0 × 3 gets no
    // storage but is still recorded.
    const int64_t n = static_cast<int64_t>(std::max(rows, 0)) * std::max(columns, 0);
    if (n > 0)
        m_data = new double[static_cast<size_t>(n)];
    m_rows = rows;
    m_columns = columns;
}

void ZeMatrix::Multiply(const ZeMatrix& a, const ZeMatrix& b)
{
    if (a.m_columns != b.m_rows)
        ThrowDimensions();
    const int32_t rows = a.m_rows, columns = b.m_columns, inner = a.m_columns;
    Resize(rows, columns);
    // Only square products above 64 take the tiled path. For 100 rows the tiles start at 0, 32, 64
    // and 96, and the last one is cut to 4 by the min.
    if (rows == columns && inner == rows && rows > 64)
    {
        // Tiles of 32 keep a block of each operand in cache.
        std::fill(m_data, m_data + static_cast<int64_t>(rows) * columns, 0.0);
        for (int32_t r0 = 0; r0 < rows; r0 += kTile)
            for (int32_t c0 = 0; c0 < columns; c0 += kTile)
                for (int32_t k0 = 0; k0 < inner; k0 += kTile)
                {
                    const int32_t r1 = std::min(r0 + kTile, rows), c1 = std::min(c0 + kTile, columns),
                                  k1 = std::min(k0 + kTile, inner);
                    for (int32_t r = r0; r < r1; ++r)
                        for (int32_t k = k0; k < k1; ++k)
                        {
                            const double f = a.At(r, k);
                            double* out = m_data + static_cast<int64_t>(r) * columns;
                            const double* in = b.m_data + static_cast<int64_t>(k) * columns;
                            for (int32_t c = c0; c < c1; ++c)
                                out[c] += f * in[c];
                        }
                }
        return;
    }
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
        {
            double sum = 0.0;
            for (int32_t k = 0; k < inner; ++k)
                sum += a.At(r, k) * b.At(k, c);
            At(r, c) = sum;
        }
}

bool ZeMatrix::Solve(const ZeMatrix& a, const ZeMatrix& b)
{
    if (a.m_rows != b.m_rows)
        ThrowDimensions();
    const int32_t rows = a.m_rows;
    const int32_t width = a.m_columns + b.m_columns;
    // Elimination works on the augmented matrix [a | b], so each row operation on a is applied to
    // the right-hand sides too. For a = [2 1; 1 3] and b = [5; 10], the forward pass uses factor
    // 0.5 and leaves [0 2.5 | 7.5] in the second row; the backward pass then gives 3 for the
    // second unknown and (5 - 3) / 2 = 1 for the first.
    ZeMatrix m(rows, width);
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < a.m_columns; ++c)
            m.At(r, c) = a.At(r, c);
        for (int32_t c = 0; c < b.m_columns; ++c)
            m.At(r, a.m_columns + c) = b.At(r, c);
    }
    // Pivots stay inside the matrix even when a has fewer columns than rows.
    const int32_t pivots = std::min(rows, a.m_columns);
    bool singular = false;
    // The last row needs no forward step, since nothing lies below it; its pivot is checked in the
    // backward pass.
    for (int32_t i = 0; i + 1 < rows && i < pivots; ++i)
    {
        if (m.At(i, i) == 0.0)
        {
            int32_t k = i + 1;
            while (k < rows && m.At(k, i) == 0.0)
                ++k;
            if (k == rows)
            {
                singular = true;
                continue;
            }
            for (int32_t c = 0; c < width; ++c)
                std::swap(m.At(i, c), m.At(k, c));
        }
        for (int32_t j = i + 1; j < rows; ++j)
        {
            if (m.At(j, i) == 0.0)
                continue;
            const double factor = m.At(j, i) / m.At(i, i);
            // Starting at column i is enough, because the earlier pivot steps have already dealt
            // with the columns to its left.
            for (int32_t k = i; k < width; ++k)
                m.At(j, k) -= m.At(i, k) * factor;
        }
    }
    // Going from the last pivot upwards, each row is scaled to a unit pivot and then cleared from
    // the rows above, which turns the left part into the identity when every pivot is nonzero.
    for (int32_t i = std::min(rows, pivots) - 1; i >= 0; --i)
    {
        if (m.At(i, i) == 0.0)
        {
            singular = true;
            continue;
        }
        const double inverse = 1.0 / m.At(i, i);
        for (int32_t k = i; k < width; ++k)
            m.At(i, k) *= inverse;
        // The pivot is divided out again: after the scaling it may sit an ulp off 1 (49 · (1/49) is
        // not 1), and dividing by it keeps the eliminated entries exact in such cases.
        for (int32_t j = 0; j < i; ++j)
        {
            if (m.At(j, i) == 0.0)
                continue;
            const double factor = m.At(j, i) / m.At(i, i);
            for (int32_t k = i; k < width; ++k)
                m.At(j, k) -= m.At(i, k) * factor;
        }
    }
    Resize(b.m_rows, b.m_columns);
    for (int32_t r = 0; r < b.m_rows; ++r)
        for (int32_t c = 0; c < b.m_columns; ++c)
            At(r, c) = m.At(r, a.m_columns + c);
    return singular || a.m_rows != a.m_columns;
}

// Sums the terms with a running power, lowest first: coefficients 1, 2, 3 with offset 1 and scale
// 0.5 give t = 2 at x = 5, hence 1 + 4 + 12 = 17. Coefficients still at their default 0 × 0 size
// raise the exception.
double ZePolynomial::Evaluate(double x) const
{
    const ZeMatrix& c = m_coefficients;
    if (c.GetRows() != 1 && c.GetColumns() != 1)
        throw ZeException("", "The matrix does not have appropriate dimensions.", 0);
    // rows × columns is the longer side of a row or column, and 0 for an empty one such as 0 × 1.
    const int32_t n = c.GetRows() * c.GetColumns();
    const double t = (x - m_offset) * m_scale;
    double sum = 0.0, power = 1.0;
    for (int32_t i = 0; i < n; ++i)
    {
        sum += c.GetData()[i] * power;
        power *= t;
    }
    return sum;
}

// Solves (VᵀV)·c = Vᵀy, where row r of V holds 1, x, x² and so on. The points (0, 1), (1, 3), (2,
// 5) with degree 1 give VᵀV = [3 3; 3 5] and Vᵀy = [9; 13], hence c = [1; 2]. At least degree + 1
// distinct xs are needed, or VᵀV has no inverse. The xs are used as given, so they must already be
// in terms of t.
void ZePolynomial::Fit(int32_t count, const double* xs, const double* ys, int32_t degree)
{
    const int32_t m = degree + 1;
    ZeMatrix v(count, m), y(count, 1), vt(m, count), normal, identity(m, m), inverse, right;
    for (int32_t r = 0; r < count; ++r)
    {
        double power = 1.0;
        for (int32_t k = 0; k < m; ++k)
        {
            v.At(r, k) = power;
            vt.At(k, r) = power;
            power *= xs[r];
        }
    }
    if (count > 0)
        std::memcpy(y.GetData(), ys, sizeof(double) * static_cast<size_t>(count));
    normal.Multiply(vt, v);
    for (int32_t r = 0; r < m; ++r)
        for (int32_t c = 0; c < m; ++c)
            identity.At(r, c) = r == c ? 1.0 : 0.0;
    inverse.Solve(normal, identity);
    right.Multiply(vt, y);
    m_coefficients.Multiply(inverse, right);
}

void ZePolynomial::FitRaw(int32_t count, const double* xs, const double* ys, int32_t degree)
{
    // Clears the mapping a former normalized fit may have left, which Evaluate would otherwise
    // apply to x.
    m_offset = 0.0;
    m_scale = 1.0;
    Fit(count, xs, ys, degree);
}

void ZePolynomial::FitNormalized(int32_t count, double* xs, const double* ys, int32_t degree)
{
    // An empty set has no smallest element to dereference; offset and scale then stay as they
    // were.
    if (count > 0)
    {
        const double lo = *std::min_element(xs, xs + count);
        const double hi = *std::max_element(xs, xs + count);
        m_offset = lo;
        // The xs 10, 15, 20 become 0, 0.5, 1, which keeps their powers within 0 to 1 and the
        // normal equations better conditioned. Equal xs would otherwise divide by zero.
        m_scale = hi > lo ? 1.0 / (hi - lo) : 1.0;
        for (int32_t i = 0; i < count; ++i)
            xs[i] = (xs[i] - m_offset) * m_scale;
    }
    Fit(count, xs, ys, degree);
}
