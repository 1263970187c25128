% Every rejected input of convReduce and convExpand, with the message it
% raises; all in one Octave session, which must survive them all.  Then a
% few inputs that look odd but are valid.
1;
I = reshape(1:30, 5, 6);
K = ones(3, 3);
S = ones(3, 2);
big = 2^30;
rejected = {
  % call                                                  message
  @() convReduce(I),                                      "convReduce: needs IMAGE and KERNEL (convReduce() prints the usage)"
  @() convExpand(S),                                      "convExpand: needs SMALL and KERNEL (convExpand() prints the usage)"
  @() convReduce(int32(I), K),                            "convReduce: IMAGE must be a double matrix (got int32)"
  @() convReduce(I, single(K)),                           "convReduce: KERNEL must be a double matrix (got single)"
  @() convReduce(I > 3, K),                               "convReduce: IMAGE must be a double matrix (got logical)"
  @() convReduce("abcde", K),                             "convReduce: IMAGE must be a double matrix (got char)"
  @() convReduce({I}, K),                                 "convReduce: IMAGE must be a double matrix (got cell)"
  @() convReduce(sparse(I), K),                           "convReduce: IMAGE must be a full matrix, not sparse"
  @() convReduce(I, complex(K, 1)),                       "convReduce: KERNEL must be real, not complex"
  @() convReduce(ones(5, 5, 2), K),                       "convReduce: IMAGE must be a matrix, not an array of 3 dimensions"
  @() convExpand(int8(S), K),                             "convExpand: SMALL must be a double matrix (got int8)"
  @() convExpand(S, K, "Into", sparse(ones(6, 4))),       "convExpand: 'Into' must be a full matrix, not sparse"
  @() convExpand(S, K, "Into", ones(6, 4) * 1i),          "convExpand: 'Into' must be real, not complex"
  @() convReduce([], K),                                  "convReduce: IMAGE must not be empty"
  @() convReduce(I, zeros(0, 3)),                         "convReduce: KERNEL must not be empty"
  @() convReduce(zeros(0, 3), K, "Boundary", "circular"), "convReduce: IMAGE must not be empty"
  @() convExpand(S, [], "Boundary", "circular"),          "convExpand: KERNEL must not be empty"
  @() convExpand(S, K, "Boundary", "circular", "OutputSize", [0 4], "Stop", [-1 4]), "convExpand: the output (0x4) must not be empty"
  @() convReduce(I, ones(6, 1)),                          "convReduce: KERNEL (6x1) must not be larger than IMAGE (5x6) unless 'Boundary' is 'circular'"
  @() convExpand(S, ones(2, 5), "Step", 2),               "convExpand: KERNEL (2x5) must not be larger than the output (6x4) unless 'Boundary' is 'circular'"
  @() convReduce(I, K, "Step", 0),                        "convReduce: 'Step' must be at least 1 (got 0)"
  @() convReduce(I, K, "Step", [2 -1]),                   "convReduce: 'Step' must be at least 1 (got -1)"
  @() convReduce(I, K, "Step", 1.5),                      "convReduce: 'Step' must hold whole numbers of magnitude at most 536870912 (got 1.5)"
  @() convReduce(I, K, "Step", NaN),                      "convReduce: 'Step' must hold whole numbers of magnitude at most 536870912 (got NaN)"
  @() convReduce(I, K, "Stop", [Inf 6]),                  "convReduce: 'Stop' must hold whole numbers of magnitude at most 536870912 (got Inf)"
  @() convReduce(I, K, "Start", -big),                    "convReduce: 'Start' must hold whole numbers of magnitude at most 536870912 (got -1.07374e+09)"
  @() convReduce(I, K, "Step", [1 2 3]),                  "convReduce: 'Step' must be [rows cols] or one scalar for both (got 3 elements)"
  @() convReduce(I, K, "Start", []),                      "convReduce: 'Start' must be [rows cols] or one scalar for both (got 0 elements)"
  @() convReduce(I, K, "Step", int32(2)),                 "convReduce: 'Step' must be real double (got int32)"
  @() convReduce(I, K, "Start", [0 1]),                   "convReduce: with 'Boundary' 'reflect1' the grid's rows must lie in 1..5, inside IMAGE (they run from 0 to 5); only zero, dont-compute, repeat and circular allow positions outside"
  @() convReduce(I, K, "Boundary", "extend", "Start", [1 2], "Step", 5, "Stop", [5 20]), "convReduce: with 'Boundary' 'extend' the grid's columns must lie in 1..6, inside IMAGE (they run from 2 to 17); only zero, dont-compute, repeat and circular allow positions outside"
  @() convExpand(S, K, "Boundary", "ereflect", "OutputSize", [6 4], "Start", [1 0], "Stop", [6 3]), "convExpand: with 'Boundary' 'ereflect' the grid's columns must lie in 1..4, inside the output (they run from 0 to 3); only zero, dont-compute, repeat and circular allow positions outside"
  @() convReduce(I, ones(1, 3), "Boundary", "zero", "Stop", [6 6]), "convReduce: with a one-row KERNEL the grid's rows must be at most 5, the rows of IMAGE (the last is 6)"
  @() convReduce(I, K, "Boundary", "bogus"),              "convReduce: unknown 'Boundary' 'bogus'; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular"
  @() convReduce(I, K, "Boundary", "zero "),              "convReduce: unknown 'Boundary' 'zero '; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular"
  @() convReduce(I, K, "Boundary", "predict"),            "convReduce: unknown 'Boundary' 'predict'; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular"
  @() convReduce(I, K, "Boundary", 3),                    "convReduce: the value of 'Boundary' must be a character row vector"
  @() convReduce(I, K, "Boundary", repmat("x", 1, 80)),   "convReduce: unknown 'Boundary' '(a text of 80 characters)'; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular"
  @() convReduce(I, K, "Size", 2),                        "convReduce: unknown option 'Size'; valid options are Boundary, Step, Start, Stop"
  @() convReduce(I, K, "OutputSize", [5 6]),              "convReduce: unknown option 'OutputSize'; valid options are Boundary, Step, Start, Stop"
  @() convExpand(S, K, "Edge", "zero"),                   "convExpand: unknown option 'Edge'; valid options are Boundary, Step, Start, Stop, OutputSize, Into"
  @() convReduce(I, K, 2, 2),                             "convReduce: argument 3 (an option name) must be a character row vector"
  @() convReduce(I, K, "Step", 2, ["St"; "ep"], 2),       "convReduce: argument 5 (an option name) must be a character row vector"
  @() convReduce(I, K, "Step"),                           "convReduce: option 'Step' has no value"
  @() convExpand(S, K, "Step", 2, "OutputSize", [6 5]),   "convExpand: SMALL is 3x2 but the grid (Start, Step, Stop) has 3x3 points"
  @() convExpand(S, K, "OutputSize", [6 4]),              "convExpand: SMALL is 3x2 but the grid (Start, Step, Stop) has 6x4 points"
  @() convExpand(S, K, "Into", ones(6, 4), "OutputSize", [6 5]), "convExpand: 'Into' is 6x4 but 'OutputSize' is 6x5"
  @() convExpand(S, K, "OutputSize", [6 4 1]),            "convExpand: 'OutputSize' must be [rows cols] or one scalar for both (got 3 elements)"
  @() convExpand(S, K, "OutputSize", -1),                 "convExpand: 'OutputSize' must be at least 0 (got -1)"
  @() convExpand(S, K, "Step", 2^28),                     "convExpand: the output would be 805306368x536870912, more than an int can count"
  @() convReduce(I, K, "Boundary", "zero", "Start", -2^29, "Stop", 2^29), "convReduce: the grid has 1073741825 x 1073741825 points, more than an int can count"
};
failures = {};
for n = 1:rows(rejected)
  try
    rejected{n, 1}();
    failures{end + 1} = sprintf("no error for: %s", func2str(rejected{n, 1}));
  catch err
    if !strcmp(err.message, rejected{n, 2})
      failures{end + 1} = sprintf("%s\n  raised:   %s\n  expected: %s", func2str(rejected{n, 1}), ...
                                  err.message, rejected{n, 2});
    end
  end
end

% Two outputs are one too many.
try
  [a, b] = convReduce(I, K);
  failures{end + 1} = "no error for two outputs";
catch err
  if !strcmp(err.message, "convReduce: returns one output, not 2")
    failures{end + 1} = sprintf("two outputs: %s", err.message);
  end
end

% Valid although unusual: names and treatments in any case, a scalar for
% both axes, an empty grid, a kernel larger than the image when circular.
R = convReduce(I, K, "bOuNdArY", "ZERO", "STEP", 2);
if !same_bits(R, convReduce(I, K, "Boundary", "zero", "Step", [2 2]))
  failures{end + 1} = "option names or the treatment name depend on their case";
end
if !isequal(size(convReduce(I, K, "Start", [4 1], "Stop", [3 6])), [0 6])
  failures{end + 1} = "an empty grid does not give an empty result";
end
if !isequal(size(convReduce(I, ones(7, 9), "Boundary", "circular")), [5 6])
  failures{end + 1} = "circular refuses a kernel larger than the image";
end
if !isequal(convExpand(zeros(0, 2), K, "OutputSize", [6 4], "Start", [7 1], "Step", 2), zeros(6, 4))
  failures{end + 1} = "an empty grid does not leave the output as it is";
end
finish_checks(failures);
