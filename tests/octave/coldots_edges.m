% colDots on the input shapes at its edges, and called in every form a
% caller may use. Before each call the case name goes to standard output, so
% the expected output pairs each warning of the module with its case.
1;

function failures = check(failures, name, R, expected)
  if ~same_bits(R, expected)
    failures{end + 1} = sprintf('%s: got %s, expected %s', name, ...
                                mat2str(R, 17), mat2str(expected, 17));
  end
end

failures = {};

shapes = {
  % name           A                  A.' * A, exactly
  '2x2',           [1 2; 3 4],        [10 14; 14 20]
  '1x1',           -3,                9
  'column',        [1; -2; 3; 0.5],   14.25
  'row',           [1 -2 3],          [1 -2 3; -2 4 -6; 3 -6 9]
  '2x3',           [1 2 3; 4 5 6],    [17 22 27; 22 29 36; 27 36 45]
  '0x2',           zeros(0, 2),       zeros(2, 2)
  '3x0',           zeros(3, 0),       zeros(0, 0)
  % Products of -0 are -0; sums that start at +0 turn them into +0.
  'signed zeros',  [-0 1; -0 2],      [0 0; 0 5]
};
for n = 1:rows(shapes)
  [name, A, expected] = shapes{n, :};
  fprintf('%s\n', name);
  failures = check(failures, name, colDots(A), expected);
end

% Further inputs and the number of outputs asked for change nothing, not even
% the warning: each form prints it once.
A = [1 2 3; 4 5 6];
expected = A.' * A;
forms = {
  'R = colDots(A);'
  'colDots(A); R = ans;'
  '[R, ~] = colDots(A);'
  'R = colDots(A, ones(5));'
  'R = colDots(A, 7, ''text'', {}, []);'
};
for n = 1:rows(forms)
  fprintf('%s\n', forms{n});
  clear R;
  eval(forms{n});
  failures = check(failures, forms{n}, R, expected);
end

finish_checks(failures);
