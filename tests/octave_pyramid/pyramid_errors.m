% Every rejected call raises its error, with its identifier and the text
% that names the option and what it got, before any level is computed; the
% three functions check the options alike.  The treatments are convReduce's:
% a bad 'Boundary' or 'Step' gets convReduce's own text, under the caller's
% name; each error is raised by the function that was called (the top of
% its stack), not by a private helper.
failures = {};
I = ones(20, 16);
% {function, arguments, identifier (after mexconv:FUNCTION:), message (after 'FUNCTION: ')}
cases = {
  'gaussianPyramid', {}, 'badImage', 'no image given (usage: G = gaussianPyramid(I, Name, Value, ...))'
  'gaussianPyramid', {{1}}, 'badImage', 'I must be a full numeric or logical array (got cell)'
  'gaussianPyramid', {'abc'}, 'badImage', 'I must be a full numeric or logical array (got char)'
  'gaussianPyramid', {sparse(I)}, 'badImage', 'I must be a full numeric or logical array (got sparse double)'
  'gaussianPyramid', {zeros(0, 3)}, 'badImage', 'I must not be empty (got 0x3)'
  'gaussianPyramid', {I, 'Levels'}, 'badOptions', 'options come in name-value pairs: the last option name has no value'
  'gaussianPyramid', {I, 3, 4}, 'badOptions', 'argument 2 must be an option name (a character row vector)'
  'gaussianPyramid', {I, 'Start', 1}, 'badOptions', 'unknown option ''Start''; valid options are Levels, Kernel, Boundary, Step'
  'gaussianPyramid', {I, 'Levels', 0}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got 0)'
  'gaussianPyramid', {I, 'Levels', 2.5}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got 2.5)'
  'gaussianPyramid', {I, 'Levels', [2 3]}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got [2 3])'
  'gaussianPyramid', {I, 'Levels', 4}, 'badLevels', '''Levels'' 4 is too many: level 3 is 5x4, smaller than the 5x5 kernel (3 levels fit)'
  'gaussianPyramid', {I, 'Kernel', ones(3), 'Levels', 9}, 'badLevels', '''Levels'' 9 is too many: level 4 is 3x2, smaller than the 3x3 kernel (4 levels fit)'
  'gaussianPyramid', {I, 'Levels', true}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got true)'
  'gaussianPyramid', {I, 'Levels', 3 + 1i}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got 3+1i)'
  'gaussianPyramid', {I, 'Levels', int8(0)}, 'badLevels', '''Levels'' must be a whole number of at least 1 (got int8 0)'
  % Levels stop shrinking where the reduced axes are down to one sample;
  % with step 1 on both axes none shrinks, and a fixed limit holds.
  'gaussianPyramid', {I, 'Kernel', 1, 'Levels', 1e9}, 'badLevels', '''Levels'' 1000000000 is too many: the levels stop shrinking at level 6 (1x1), so at most 6 levels'
  'gaussianPyramid', {I, 'Kernel', 1, 'Levels', 7}, 'badLevels', '''Levels'' 7 is too many: the levels stop shrinking at level 6 (1x1), so at most 6 levels'
  'gaussianPyramid', {1, 'Kernel', 1, 'Levels', 3}, 'badLevels', '''Levels'' 3 is too many: the levels stop shrinking at level 1 (1x1), so at most 1 level'
  'gaussianPyramid', {I, 'Kernel', 1, 'Step', [1 4], 'Levels', 4}, 'badLevels', '''Levels'' 4 is too many: the levels stop shrinking at level 3 (20x1), so at most 3 levels'
  'gaussianPyramid', {I, 'Step', 1, 'Levels', 2^31}, 'badLevels', '''Levels'' 2147483648 is too many: with ''Step'' [1 1] at most 1000 levels'
  'laplacianPyramid', {I, 'Step', 1, 'Levels', 1001}, 'badLevels', '''Levels'' 1001 is too many: with ''Step'' [1 1] at most 1000 levels'
  'gaussianPyramid', {I, 'Kernel', []}, 'badKernel', '''Kernel'' must be a non-empty numeric vector or matrix (got a 0x0 double)'
  'gaussianPyramid', {I, 'Kernel', ones(2, 2, 2)}, 'badKernel', '''Kernel'' must be a non-empty numeric vector or matrix (got a 2x2x2 double)'
  'gaussianPyramid', {I, 'Kernel', 'abc'}, 'badKernel', '''Kernel'' must be a non-empty numeric vector or matrix (got ''abc'')'
  'gaussianPyramid', {I, 'Kernel', [1 2i 1]}, 'badKernel', '''Kernel'' must be real, not complex'
  'gaussianPyramid', {I, 'Kernel', [1 NaN 1]}, 'badKernel', '''Kernel'' must be finite (it holds Inf or NaN)'
  'gaussianPyramid', {I, 'Boundary', 'bogus'}, 'badBoundary', convreduce_message('bogus')
  'gaussianPyramid', {I, 'Step', 0}, 'badStep', '''Step'' must be at least 1 (got 0)'
  'gaussianPyramid', {I, 'Step', [2 2 2]}, 'badStep', '''Step'' must be [rows cols] or one scalar for both (got 3 elements)'
  'gaussianPyramid', {I, 'Step', 1.5}, 'badStep', '''Step'' must hold whole numbers of magnitude at most 536870912 (got 1.5)'
  'gaussianPyramid', {I, 'Step', Inf}, 'badStep', '''Step'' must hold whole numbers of magnitude at most 536870912 (got Inf)'
  'gaussianPyramid', {magic(8), 'Levels', 2, 'Step', 2^30}, 'badStep', '''Step'' must hold whole numbers of magnitude at most 536870912 (got 1073741824)'
  'gaussianPyramid', {I, 'Step', 'ab'}, 'badStep', '''Step'' must be real numeric (got char)'
  'gaussianPyramid', {I, 'Step', [1 1]}, 'badLevels', '''Step'' [1 1] does not make the levels smaller: give ''Levels'' with it'
  'laplacianPyramid', {}, 'badImage', 'no image given (usage: L = laplacianPyramid(I, Name, Value, ...))'
  'laplacianPyramid', {I, 'levels', 4}, 'badLevels', '''Levels'' 4 is too many: level 3 is 5x4, smaller than the 5x5 kernel (3 levels fit)'
  'laplacianPyramid', {I, 'STEP', -1}, 'badStep', '''Step'' must be at least 1 (got -1)'
  'laplacianCollapse', {}, 'badPyramid', 'no pyramid given (usage: I = laplacianCollapse(L, Name, Value, ...))'
  'laplacianCollapse', {I}, 'badPyramid', 'L must be a non-empty cell vector of levels (got double)'
  'laplacianCollapse', {{}}, 'badPyramid', 'L must be a non-empty cell vector of levels (got cell)'
  'laplacianCollapse', {{I, 'ab'}}, 'badPyramid', 'level 2 of L must be a non-empty, full numeric array (got a 1x2 char)'
  'laplacianCollapse', {{I, sparse(ones(10, 8))}}, 'badPyramid', 'level 2 of L must be a non-empty, full numeric array (got a 10x8 sparse double)'
  'laplacianCollapse', {{1, 1}, 'Kernel', 1}, 'badLevels', 'L of 2 levels is too many: the levels stop shrinking at level 1 (1x1), so at most 1 level'
  'laplacianCollapse', {{I, ones(10, 8, 2)}}, 'badPyramid', 'level 2 of L has other pages than level 1 (10x8x2 against 20x16)'
  'laplacianCollapse', {{I, ones(10, 9)}}, 'badPyramid', 'level 2 of L is 10x9, but with ''Step'' [2 2] a level 20x16 has one 10x8 below it'
  'laplacianCollapse', {{I, ones(10, 8)}, 'Step', 3}, 'badPyramid', 'level 2 of L is 10x8, but with ''Step'' [3 3] a level 20x16 has one 7x6 below it'
  'laplacianCollapse', {{I, ones(10, 8)}, 'Levels', 3}, 'badLevels', '''Levels'' is 3 but L has 2 levels'
  'laplacianCollapse', {{ones(4), ones(2)}}, 'badLevels', 'L of 2 levels is too many: level 1 is 4x4, smaller than the 5x5 kernel (1 level fits)'
  'laplacianCollapse', {{I, ones(10, 8)}, 'Boundary', [7 7]}, 'badBoundary', convreduce_message([7 7])
  'laplacianPyramid', {I, 'Boundary', {}}, 'badBoundary', convreduce_message({})
  };
for c = 1:size(cases, 1)
  [name, args, id, message] = cases{c, :};
  try
    feval(name, args{:});
    failures{end + 1} = sprintf('case %d: %s raised no error', c, name);
  catch err
    if ~strcmp(err.identifier, ['mexconv:' name ':' id]) || ~strcmp(err.message, [name ': ' message])
      failures{end + 1} = sprintf('case %d: got %s "%s"', c, err.identifier, err.message);
    elseif ~strcmp(err.stack(1).name, name)
      failures{end + 1} = sprintf('case %d: raised in %s', c, err.stack(1).name);
    end
  end
end
finish_checks(failures);
