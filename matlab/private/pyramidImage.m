function G1 = pyramidImage(caller, I)
% PYRAMIDIMAGE  The first level of a pyramid: the image in its working class
%
% G1 = pyramidImage(CALLER, I) checks that I is a non-empty, full numeric or
% logical array and returns it in the class convReduce returns for it:
% single stays single, every other class becomes double (exactly for
% logical and integer values up to 2^53, rounded as double() rounds beyond).
% Complex images stay complex.
if ~(isnumeric(I) || islogical(I)) || issparse(I)
  pyramidError(caller, 'badImage', 'I must be a full numeric or logical array (got %s%s)', ...
               sparseWord(I), class(I));
end
if isempty(I)
  dims = sprintf('%dx', size(I));
  pyramidError(caller, 'badImage', 'I must not be empty (got %s)', dims(1:end - 1));
end
if isa(I, 'single')
  G1 = I;
else
  G1 = double(I);
end
end

function word = sparseWord(I)
if issparse(I)
  word = 'sparse ';
else
  word = '';
end
end
