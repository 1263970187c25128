function failures = kind_failures(failures, label, R, expected, kind)
% kind_failures  reference_failures, bit for bit on whole numbers (KIND
% 'integer') and to rounding on real ones
failures = reference_failures(failures, label, R, expected, ...
                              repmat(strcmp(kind, 'integer'), size(R)));
end
