% docs/pyramid.png holds, pixel for pixel, the picture docs/pyramid_picture.m
% makes from the pyramid functions' output: the library's results are exact,
% so any change in them, in the functions or in the script shows here (run
% `make docs` to draw the picture again after an intended change).
failures = {};
committed = imread(fullfile(fileparts(which('pyramid_picture')), 'pyramid.png'));
made = pyramid_picture();
if ~isequal(size(committed), size(made)) || ~isa(committed, 'uint8')
  failures{end + 1} = sprintf('docs/pyramid.png is %s %s, the script makes %s uint8', ...
                              mat2str(size(committed)), class(committed), mat2str(size(made)));
elseif ~isequal(committed, made)
  failures{end + 1} = sprintf('docs/pyramid.png differs from the script''s picture in %d pixels', ...
                              nnz(committed ~= made));
end
finish_checks(failures);
