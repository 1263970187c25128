% colDots  Inner products of the columns of a matrix, A'*A, exactly symmetric
%
% G = colDots(A)
%
% For a real double matrix A of LEN rows and WIDTH columns, G is the
% WIDTH x WIDTH matrix whose element G(r, c) is the inner product of
% columns r and c of A: G = A' * A.
%
% Exactness: each element is summed from +0 in row order, every product and
% partial sum rounded to double, so it has the very bits of the loop
%   s = 0; for l = 1:LEN, s = s + A(l, r) * A(l, c); end
% Each pair (r, c) is computed once and stored in both places, so
% isequal(G, G.') holds exactly; A.' * A agrees to rounding only (a BLAS
% may add in another order).  The i386 module (colDots.mexglx) keeps the
% sums in the x87 80-bit format and rounds once per element instead.
%
% Warning: when A has fewer rows than columns, colDots prints
%   colDots: Warning: width WIDTH is greater than length LEN.
% on standard output and still returns the full result.  It is not an
% Octave or MATLAB warning: warning('off') does not silence it.
%
% Input: A must be a full double matrix; a complex A contributes its real
% part alone.  Another class, a sparse matrix or an array of more than two
% dimensions is refused with an error.  A 3 x 0 input gives a 0 x 0 result,
% a 0 x 2 input a 2 x 2 matrix of zeros.
%
% Example:
%   A = [1 2; 3 4];
%   G = colDots(A)
%   isequal(G, G.')
%
% See also mtimes, transpose.
function varargout = colDots(varargin)
  error('mexconv:colDots:noModule', 'the MEX module colDots.mex (colDots.mexa64) is not on the path');
end
