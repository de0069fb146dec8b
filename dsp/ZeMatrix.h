// A small dense matrix of doubles with multiplication and a Gauss-Jordan solver, and a polynomial
// fitted by least squares.
#pragma once

#include <cstdint>

/// A row-major matrix of doubles: element (r, c) at data[c + r·columns]. Owns its storage; values,
/// not shared. Multiply and Solve raise ZeException "Matrices do not have corresponding dimensions."
/// before writing anything when the shapes do not fit. One thread at a time.
class ZeMatrix
{
public:
    ZeMatrix() noexcept = default;
    ZeMatrix(int32_t rows, int32_t columns) { Resize(rows, columns); }
    ~ZeMatrix() { delete[] m_data; }
    ZeMatrix(const ZeMatrix&) = delete;
    ZeMatrix& operator=(const ZeMatrix&) = delete;

    /// Keeps the storage when both sizes are unchanged, else reallocates; contents undefined.
    void Resize(int32_t rows, int32_t columns);
    int32_t GetRows() const noexcept { return m_rows; }
    int32_t GetColumns() const noexcept { return m_columns; }
    double* GetData() noexcept { return m_data; }
    const double* GetData() const noexcept { return m_data; }
    double& At(int32_t row, int32_t column) noexcept { return m_data[column + row * m_columns]; }
    double At(int32_t row, int32_t column) const noexcept { return m_data[column + row * m_columns]; }

    /// this = a × b (this must be neither a nor b).
    void Multiply(const ZeMatrix& a, const ZeMatrix& b);
    /// this = X with a·X = b, by Gauss-Jordan elimination with row swaps for zero pivots. Returns
    /// true when a is singular or not square; this then holds what the elimination produced.
    bool Solve(const ZeMatrix& a, const ZeMatrix& b);

private:
    double* m_data = nullptr;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};

/// The polynomial sum c_i·t^i with t = (x - offset)·scale, c_0 first in a one-column matrix.
class ZePolynomial
{
public:
    /// Raises ZeException "The matrix does not have appropriate dimensions." unless the coefficients
    /// form one row or one column.
    double Evaluate(double x) const;
    /// Least-squares coefficients of the given degree for the points; offset and scale unchanged.
    void Fit(int32_t count, const double* xs, const double* ys, int32_t degree);
    /// Offset 0, scale 1, then Fit.
    void FitRaw(int32_t count, const double* xs, const double* ys, int32_t degree);
    /// Offset = the smallest x, scale = 1 / (largest - smallest x); rewrites xs to (x - offset)·scale
    /// in place, then Fit. With all xs equal the scale is 1 and the xs become 0.
    void FitNormalized(int32_t count, double* xs, const double* ys, int32_t degree);

    ZeMatrix& GetCoefficients() noexcept { return m_coefficients; }
    double GetOffset() const noexcept { return m_offset; }
    double GetScale() const noexcept { return m_scale; }
    void SetOffset(double offset) noexcept { m_offset = offset; }
    void SetScale(double scale) noexcept { m_scale = scale; }

private:
    ZeMatrix m_coefficients;
    double m_offset = 0.0;
    double m_scale = 1.0;
};
